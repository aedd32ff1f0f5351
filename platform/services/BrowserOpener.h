// Opening a web address in the device's browser, as a service the game binds once
// (the desktop's opener program, a phone's intent). Only http and https addresses
// are opened: anything else would hand the opener a file, a program or a scheme
// handler of its choosing. The outcome comes back once, possibly a few frames
// later, on the main thread:
//
//   if (auto* b = engine::BrowserOpener::currentOrNull())
//       b->open(url, [](engine::OpenResult r, const std::string& why) { ... });
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/core/Locator.h"

namespace engine {

enum class OpenResult {
    kOpened,         // the browser has the address
    kNotWebAddress,  // not an absolute http or https address: nothing was started
    kFailed,         // the opener could not be started, or it gave up
};

// "opened", "not a web address", "failed".
std::string_view nameOf(OpenResult result);

class BrowserOpener : public Locator<BrowserOpener> {
  public:
    // detail says why for kNotWebAddress and kFailed ("" for kOpened).
    using Callback = std::function<void(OpenResult result, const std::string& detail)>;

    virtual ~BrowserOpener() = default;
    // Opens url and calls done exactly once with the outcome (done may be empty).
    virtual void open(const std::string& url, Callback done) = 0;
};

}  // namespace engine
