// A forked child that runs a function and never returns into the test program; the
// test kills it with SIGKILL as a phone kills an app. The child reports progress
// through a pipe.
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

class ChildProcess {
  public:
    // body gets the write end of the pipe; the child ends with _exit when body returns.
    explicit ChildProcess(const std::function<void(int)>& body) {
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
        pid_ = fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            close(fds[0]);
            prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive a test that died
            body(fds[1]);
            _exit(0);
        }
        close(fds[1]);
        readFd_ = fds[0];
    }
    ~ChildProcess() {
        kill();
        if (readFd_ >= 0) close(readFd_);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Blocks until the child wrote one 32-bit number; false at end of pipe.
    bool readNumber(std::int32_t& value) {
        char* p = reinterpret_cast<char*>(&value);
        std::size_t got = 0;
        while (got < sizeof value) {
            ssize_t n = read(readFd_, p + got, sizeof value - got);
            if (n <= 0) return false;
            got += static_cast<std::size_t>(n);
        }
        return true;
    }
    // SIGKILL and reap; a second call does nothing.
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
    int readFd_ = -1;
};

inline void writeNumber(int fd, std::int32_t value) {
    ssize_t ignored = write(fd, &value, sizeof value);
    (void)ignored;
}
