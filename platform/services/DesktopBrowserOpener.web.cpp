// The opener in a browser: a new tab of the player's browser (window.open with
// noopener, through the application's opener). There is no program to wait for:
// the outcome is known at once. Coming back to the game's tab is a focus change, as
// coming back to the desktop game's window is.
#include "platform/services/DesktopBrowserOpener.h"

#include <utility>

#include "platform/base/Uri.h"
#include "platform/core/Log.h"

namespace engine {

DesktopBrowserOpener::Options DesktopBrowserOpener::optionsFromSettings() { return {}; }

DesktopBrowserOpener::DesktopBrowserOpener(Engine* engine, Options options)
    : engine_(engine), options_(std::move(options)) {
    if (engine_) engine_->addSystem(this);
}

DesktopBrowserOpener::~DesktopBrowserOpener() {
    if (engine_) engine_->removeSystem(this);
}

void DesktopBrowserOpener::open(const std::string& url, Callback done) {
    auto finish = [&done](OpenResult r, const std::string& detail) {
        if (done) done(r, detail);
    };
    if (!parseAbsoluteUri(url)) {
        Log::warning("Not opened, not a web address: " + url);
        finish(OpenResult::kNotWebAddress, "not an http or https address");
        return;
    }
    Engine* engine = engine_ ? engine_ : Engine::currentOrNull();
    if (!engine || !engine->application().openUrl(url)) {
        finish(OpenResult::kFailed, "the browser did not open a tab");
        return;
    }
    finish(OpenResult::kOpened, "");
}

void DesktopBrowserOpener::poll() {}

}  // namespace engine
