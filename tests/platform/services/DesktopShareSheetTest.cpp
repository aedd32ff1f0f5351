/*
 * Sends a share request through the desktop share sheet and checks which channel is credited. The
 * text goes to a clipboard function and the file's folder to the application's URL opener; both
 * are lambdas that record their input and return a scripted answer. The request finds its sheet
 * through a Binding, and without one share() throws.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/services/DesktopShareSheet.h"

namespace {

using engine::ShareResult;

// This machine has neither a clipboard nor a file manager, so both are stand-ins
// that say whether they worked and remember what they were given.
TEST(DesktopShareSheet, ReportsWhatTookTheShare) {
    engine::Log::setEcho(false);
    // Blanks on two levels of the path would expose an opener call that splits or quotes it.
    const auto folder = std::filesystem::temp_directory_path() / "fizzmarrow share test" / "my cache";
    std::filesystem::create_directories(folder);
    const auto file = folder / "shared img.png";
    std::ofstream(file) << "png";

    struct Case {
        bool clipboardWorks;
        bool openerWorks;
        ShareResult result;
        std::string target;
    };
    // The four rows cover each pairing of the two answers. The clipboard is named when both work,
    // and the target is empty when neither does.
    const Case cases[] = {
        {true, true, ShareResult::kShared, "clipboard"},
        {true, false, ShareResult::kShared, "clipboard"},
        {false, true, ShareResult::kShared, "folder"},
        {false, false, ShareResult::kNotShared, ""},
    };
    for (const Case& c : cases) {
        // Fresh lists for each case, so the checks below also prove one call per channel. The
        // opener is called even where the clipboard has already taken the text.
        std::vector<std::string> clipboard, opened;
        engine::Application app;
        app.setUrlOpener([&](const std::string& url) {
            opened.push_back(url);
            return c.openerWorks;
        });
        engine::DesktopShareSheet sheet(app, [&](const std::string& text) {
            clipboard.push_back(text);
            return c.clipboardWorks;
        });
        int calls = 0;
        // No row expects these starting values, so a callback that never ran cannot pass for a
        // result.
        ShareResult result = ShareResult::kUndetermined;
        std::string target = "unset";
        engine::ShareRequest request;
        request.addFile(file.string())
            .setSubject("Fizzmarrow")
            .setText("look at this")
            .setCallback([&](ShareResult r, const std::string& t) {
                ++calls;
                result = r;
                target = t;
            });
        {
            // The binding lasts only for this block. The callback has to come from within share(),
            // since nothing is stepped or polled before the checks.
            engine::ShareSheet::Binding bound(&sheet);
            request.share();
        }

        EXPECT_EQ(calls, 1);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(target, c.target);
        EXPECT_EQ(clipboard, std::vector<std::string>{"look at this"});
        // The folder, blanks and all, as one argument: never the file, never a command.
        EXPECT_EQ(opened, std::vector<std::string>{folder.string()});
    }
    // The parent is the test's own top folder, so both levels and the file go.
    std::filesystem::remove_all(folder.parent_path());
}

TEST(DesktopShareSheet, SharingWithoutASheetIsAnError) {
    engine::ShareRequest request;
    EXPECT_THROW(request.share(), std::exception);
}

}  // namespace
