/*
 * Takes an exclusive flock without waiting and ties it to the descriptor, kept open until
 * destruction.
 */
#include "platform/store/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/base/Error.h"

namespace engine {

FolderLock::FolderLock(const std::string& folder, const std::string& name) : path_(folder + "/" + name) {
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) throw Error("cannot open the lock file " + path_ + ": " + std::strerror(errno));
    int r = 0;
    do {
        // When another holder has it, this fails with EWOULDBLOCK: nothing is thrown and held_
        // stays false.
        r = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    if (r == 0) {
        held_ = true;
    } else if (errno != EWOULDBLOCK) {
        // Saved first because close may change errno; a throwing constructor runs no destructor,
        // so the descriptor is closed here.
        const int error = errno;
        ::close(fd_);
        fd_ = -1;
        throw Error("cannot lock " + path_ + ": " + std::strerror(error));
    }
}

FolderLock::~FolderLock() {
    // Closing the file lets the lock go.
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace engine
