#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "platform/core/Log.h"
#include "platform/services/DesktopBrowserOpener.h"
#include "support/OpenerScript.h"

namespace {

using engine::OpenResult;

struct Outcome {
    OpenResult result;
    std::string detail;
};

// Opens url and polls until the outcome is in (or a few seconds have gone).
std::optional<Outcome> openAndWait(engine::DesktopBrowserOpener& opener, const std::string& url) {
    std::optional<Outcome> out;
    int calls = 0;
    opener.open(url, [&](OpenResult r, const std::string& detail) {
        ++calls;
        out = Outcome{r, detail};
    });
    // The outcome is tested before the first sleep, so a report made inside open() ends the loop
    // at once. Otherwise 500 rounds of 10 ms wait at least 5 seconds.
    for (int i = 0; i < 500 && !out; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        opener.poll();
    }
    // Zero calls pass here, because a timeout leaves out empty and the caller's ASSERT_TRUE
    // catches that. What fails is a second report for the same open.
    EXPECT_LE(calls, 1);
    return out;
}

TEST(DesktopBrowserOpener, HandsTheAddressOverAsOneArgumentThatNoShellReads) {
    engine::Log::setEcho(false);
    testsupport::OpenerScript script;
    engine::DesktopBrowserOpener opener(nullptr, {script.program(), 10});
    // A shell would act on the semicolon, ampersand, quote, backticks, pipe and redirect in this
    // address, so arriving unchanged shows that none read it.
    const std::string tricky = "https://web.example/withdraws.html?id=a;touch%20/tmp/fz-pwned;&game=x'$(id)`id`|x>y";
    auto outcome = openAndWait(opener, tricky);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->result, OpenResult::kOpened);
    EXPECT_EQ(script.lines(), (std::vector<std::string>{"1", tricky}));
    EXPECT_EQ(opener.running(), 0u);
}

TEST(DesktopBrowserOpener, OnlyWebAddressesAndEveryFailureIsReported) {
    engine::Log::setEcho(false);
    testsupport::OpenerScript script;
    engine::DesktopBrowserOpener opener(nullptr, {script.program(), 10});
    for (const char* url :
         {"file:///etc/passwd", "/usr/bin/xterm", "javascript:alert(1)", "-e http://x.example", "", "http://"}) {
        auto outcome = openAndWait(opener, url);
        ASSERT_TRUE(outcome) << url;
        EXPECT_EQ(outcome->result, OpenResult::kNotWebAddress) << url;
    }
    // Nothing recorded means the script was not run for any of the six strings.
    EXPECT_TRUE(script.lines().empty());

    testsupport::OpenerScript failing(3);
    engine::DesktopBrowserOpener refusing(nullptr, {failing.program(), 10});
    auto refused = openAndWait(refusing, "http://127.0.0.1/page");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->result, OpenResult::kFailed);
    EXPECT_NE(refused->detail.find("status 3"), std::string::npos) << refused->detail;

    // A program that cannot be started is reported through the same callback, as kFailed.
    engine::DesktopBrowserOpener missing(nullptr, {"/nonexistent/opener", 10});
    auto none = openAndWait(missing, "http://127.0.0.1/page");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->result, OpenResult::kFailed);
}

TEST(DesktopBrowserOpener, AnOpenerThatStaysInTheForegroundCountsAsOpened) {
    engine::Log::setEcho(false);
    TempFolder folder;
    const std::string program = folder.file("slow");
    // The temporary stream closes the file at the end of this statement. Linux refuses to execute
    // a file that is still open for writing.
    std::ofstream(program) << "#!/bin/sh\nsleep 2\n";
    ::chmod(program.c_str(), 0755);
    // The script sleeps 2 seconds against the 0.2 given here, so the outcome arrives while it
    // still runs and running() is 1.
    engine::DesktopBrowserOpener opener(nullptr, {program, 0.2});
    auto outcome = openAndWait(opener, "https://web.example/");
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->result, OpenResult::kOpened);
    EXPECT_EQ(opener.running(), 1u);  // reaped once it ends, without a second report
}

}  // namespace
