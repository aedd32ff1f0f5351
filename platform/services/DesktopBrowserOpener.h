// The desktop's way of opening a web address: its opener program (xdg-open by
// default, the setting BROWSER_OPENER) started with the address as its one and only
// argument, straight through posix_spawn: no shell ever reads the address, so
// blanks, quotes, ";" or "$(...)" in it stay part of the address.
//
// The opener is not waited for on the frame: each frame the ended ones are reaped.
// One that ends with status 0 has opened the address; one that ends otherwise, or
// cannot be started, has failed; one still running after the patience time has
// handed the address to a browser that runs in its foreground, which counts as
// opened.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/services/BrowserOpener.h"

namespace engine {

class DesktopBrowserOpener : public BrowserOpener, public EngineSystem {
  public:
    struct Options {
        std::string program = "xdg-open";  // looked up on PATH when it has no "/"
        double patienceSeconds = 10.0;
    };
    // The program from the setting BROWSER_OPENER.
    static Options optionsFromSettings();

    // With an engine it reaps its openers every frame; without one, whoever owns it
    // calls poll().
    explicit DesktopBrowserOpener(Engine* engine = nullptr, Options options = optionsFromSettings());
    ~DesktopBrowserOpener() override;
    DesktopBrowserOpener(const DesktopBrowserOpener&) = delete;
    DesktopBrowserOpener& operator=(const DesktopBrowserOpener&) = delete;

    void open(const std::string& url, Callback done) override;

    // Completes the openers that have ended or run out of patience.
    void poll();
    // Openers started and not reaped yet.
    std::size_t running() const { return children_.size(); }

    void afterEvents(Engine&) override { poll(); }
    // How often a running opener is looked at while its outcome is awaited.
    static constexpr double kLookAgainSeconds = 0.1;

  private:
    struct Child {
        pid_t pid;
        std::chrono::steady_clock::time_point started;
        Callback done;  // empty once completed
    };
    Engine* engine_;
    Options options_;
    std::vector<Child> children_;
};

}  // namespace engine
