/*
 * Starts the opener program as a child process and learns the outcome from how that process ends.
 * open() reports a refused address or a failed start at once, inside the call; a started child
 * goes into children_ with its callback. poll() then reaps ended children and hands out their
 * outcomes. A child whose patience has run out reports early but stays listed until it is reaped.
 */
#include "platform/services/DesktopBrowserOpener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/base/Uri.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"

extern char** environ;

namespace engine {

DesktopBrowserOpener::Options DesktopBrowserOpener::optionsFromSettings() {
    Options o;
    const std::string program = Settings::global().get(setting::kBrowserOpener);
    // An empty setting keeps the default program.
    if (!program.empty()) o.program = program;
    return o;
}

DesktopBrowserOpener::DesktopBrowserOpener(Engine* engine, Options options)
    : engine_(engine), options_(std::move(options)) {
    if (engine_) engine_->addSystem(this);
}

DesktopBrowserOpener::~DesktopBrowserOpener() {
    if (engine_) engine_->removeSystem(this);
    // Openers still running are left to finish; reap those that already have.
    for (const Child& c : children_) waitpid(c.pid, nullptr, WNOHANG);
}

void DesktopBrowserOpener::open(const std::string& url, Callback done) {
    // Serves only the outcomes known inside open(); once a child has started, done moves into its
    // entry and poll() calls it.
    auto finish = [&done](OpenResult r, const std::string& detail) {
        if (done) done(r, detail);
    };
    if (!parseAbsoluteUri(url)) {
        Log::warning("Not opened, not a web address: " + url);
        finish(OpenResult::kNotWebAddress, "not an http or https address");
        return;
    }
    // The opener's output is not ours to show; its stdin is nothing.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        posix_spawn_file_actions_addopen(&files, fd, "/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
    }
    std::string program = options_.program;
    std::string address = url;
    char* argv[] = {program.data(), address.data(), nullptr};
    pid_t pid = 0;
    const int error = program.find('/') == std::string::npos
                          ? posix_spawnp(&pid, program.c_str(), &files, nullptr, argv, environ)
                          : posix_spawn(&pid, program.c_str(), &files, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&files);
    // posix_spawn returns the error number itself and does not report through errno.
    if (error != 0) {
        const std::string why = "the opener " + program + " could not be started: " + std::strerror(error);
        Log::warning(why);
        finish(OpenResult::kFailed, why);
        return;
    }
    Log::info("Opening " + url);
    children_.push_back({pid, std::chrono::steady_clock::now(), std::move(done)});
}

void DesktopBrowserOpener::poll() {
    if (children_.empty()) return;
    const auto now = std::chrono::steady_clock::now();
    // Callbacks run after the list is settled: one may open another address.
    std::vector<std::pair<Callback, std::pair<OpenResult, std::string>>> due;
    for (auto it = children_.begin(); it != children_.end();) {
        int status = 0;
        const pid_t ended = waitpid(it->pid, &status, WNOHANG);
        // 0 means still running. A negative result means there is no child to wait for, so its
        // status is unknown: it counts as failed and leaves the list, or it would be asked about
        // forever.
        if (ended == it->pid || ended < 0) {
            OpenResult r = OpenResult::kOpened;
            std::string detail;
            if (ended < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                r = OpenResult::kFailed;
                detail = ended >= 0 && WIFEXITED(status) ? "the opener " + options_.program + " ended with status " +
                                                               std::to_string(WEXITSTATUS(status))
                                                         : "the opener " + options_.program + " did not end normally";
                Log::warning(detail);
            }
            // A child that has already reported, or was given no callback, is only reaped.
            if (it->done) due.emplace_back(std::move(it->done), std::make_pair(r, detail));
            it = children_.erase(it);
            continue;
        }
        if (it->done) {
            const double waited = std::chrono::duration<double>(now - it->started).count();
            // At 9.95 s waited of 10, the next look is asked for within 0.05 s instead of the
            // usual 0.1 s.
            if (waited >= options_.patienceSeconds) {
                // The entry stays, without its callback, so that the process is still reaped when
                // it ends. A moved-from std::function need not be empty, hence the explicit null.
                due.emplace_back(std::move(it->done), std::make_pair(OpenResult::kOpened, std::string()));
                it->done = nullptr;
            } else {
                // A child's end is no event the loop sleeps on: it looks again soon.
                if (engine_) engine_->time().wakeWithin(std::min(kLookAgainSeconds, options_.patienceSeconds - waited));
            }
        }
        ++it;
    }
    for (auto& [done, outcome] : due) done(outcome.first, outcome.second);
}

}  // namespace engine
