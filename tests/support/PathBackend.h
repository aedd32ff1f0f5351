// A real peer on loopback that answers each path with what the test set for it
// (the query left out), and a 404 page for any other.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "support/LoopbackHttpServer.h"

namespace testsupport {

class PathBackend {
  public:
    PathBackend()
        : server_([this](const HttpRequestSeen& r) {
              std::string path = r.target.substr(0, r.target.find('?'));
              HttpAnswer answer = HttpAnswer::html("<html>not found</html>", 404);
              std::function<void()> before;
              {
                  std::lock_guard lock(mutex_);
                  auto it = answers_.find(path);
                  if (it != answers_.end()) answer = it->second;
                  auto hook = hooks_.find(path);
                  if (hook != hooks_.end()) before = hook->second;
              }
              if (before) before();
              return answer;
          }) {}
    void answer(const std::string& path, HttpAnswer a) {
        std::lock_guard lock(mutex_);
        answers_[path] = std::move(a);
    }
    // Runs on the server's thread before the answer to path goes out (a delay, say).
    void beforeAnswer(const std::string& path, std::function<void()> hook) {
        std::lock_guard lock(mutex_);
        hooks_[path] = std::move(hook);
    }
    std::string url() const { return server_.url(); }
    std::vector<HttpRequestSeen> requests() const { return server_.requests(); }
    std::size_t count() const { return server_.requestCount(); }
    std::size_t countOf(const std::string& path) const {
        std::size_t n = 0;
        for (const HttpRequestSeen& r : server_.requests()) n += r.target.substr(0, r.target.find('?')) == path;
        return n;
    }

  private:
    std::mutex mutex_;
    std::map<std::string, HttpAnswer> answers_;
    std::map<std::string, std::function<void()>> hooks_;
    LoopbackHttpServer server_;
};

}  // namespace testsupport
