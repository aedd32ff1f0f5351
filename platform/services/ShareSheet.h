// The device's share sheet: one request carries files, a subject and a text, and
// its completion callback hears how it went and which app the player chose.
//
//   engine::ShareRequest request;
//   request.addFile(path).setSubject(name).setText(message)
//          .setCallback([](engine::ShareResult r, const std::string& app) { ... });
//   request.share();   // hands it to the bound share sheet
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Locator.h"

namespace engine {

enum class ShareResult { kShared, kNotShared, kUndetermined };

// "shared", "not shared", "undetermined".
std::string_view nameOf(ShareResult result);

class ShareRequest {
  public:
    using Callback = std::function<void(ShareResult result, const std::string& targetApp)>;

    ShareRequest& addFile(std::string path) {
        files_.push_back(std::move(path));
        return *this;
    }
    ShareRequest& setSubject(std::string subject) {
        subject_ = std::move(subject);
        return *this;
    }
    ShareRequest& setText(std::string text) {
        text_ = std::move(text);
        return *this;
    }
    ShareRequest& setCallback(Callback callback) {
        callback_ = std::move(callback);
        return *this;
    }
    // Hands the request to the bound share sheet; throws engine::Error without one.
    void share();

    const std::vector<std::string>& files() const { return files_; }
    const std::string& subject() const { return subject_; }
    const std::string& text() const { return text_; }
    // Calls the callback, if there is one.
    void complete(ShareResult result, const std::string& targetApp) const {
        if (callback_) callback_(result, targetApp);
    }

  private:
    std::vector<std::string> files_;
    std::string subject_;
    std::string text_;
    Callback callback_;
};

class ShareSheet : public Locator<ShareSheet> {
  public:
    virtual ~ShareSheet() = default;
    // Shares the request and completes it exactly once.
    virtual void share(const ShareRequest& request) = 0;
};

}  // namespace engine
