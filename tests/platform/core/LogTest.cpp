#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/store/TempFolder.h"

using engine::Log;

namespace {

std::vector<std::string> fileLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class LogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::setEcho(false);
        Log::clear();
        Log::setFile(path);
    }
    void TearDown() override {
        Log::setFile("");
        Log::setEcho(true);
        Log::clear();
    }
    TempFolder folder;
    std::string path = folder.file("fizzmarrow.log");
};

}  // namespace

// A balance that cannot be read under a wallet display fails every frame: a minute of
// it is three lines, not 3600.
TEST_F(LogTest, ARepeatedLineIsCountedNotWritten) {
    Log::info("Level 1 started");
    for (int frame = 0; frame < 3601; ++frame) Log::error("not a stored amount");
    Log::info("Level 1 ended");
    Log::info("Level 1 ended");
    Log::warning("Level 1 ended");  // another line: the kind is part of it
    Log::info("done");
    Log::info("done");
    Log::setFile("");  // a count still pending is written before the file closes
    EXPECT_EQ(fileLines(path),
              (std::vector<std::string>{"Level 1 started", "ERROR not a stored amount", "last line repeated 3600 times",
                                        "Level 1 ended", "last line repeated 1 time", "WARNING Level 1 ended", "done",
                                        "last line repeated 1 time"}));
    // What tests read in memory keeps every line as logged.
    const auto kept = Log::lines();
    EXPECT_EQ(kept.size(), 2000u);
    EXPECT_EQ(kept.back(), "done");
}

TEST_F(LogTest, TheFileIsRotatedAtFourMebibytesKeepingOneOldFile) {
    {
        std::ofstream older(path + ".1");
        older << "a file from long ago\n";
    }
    const std::string filler(1000, 'x');
    const int perFile = static_cast<int>(Log::kMaximumFileBytes / 1010);
    const int total = 2 * perFile + perFile / 2;  // two rotations and a half
    for (int i = 0; i < total; ++i) Log::info(std::to_string(100000 + i) + " " + filler);
    Log::setFile("");

    namespace fs = std::filesystem;
    EXPECT_LE(static_cast<long>(fs::file_size(path)), Log::kMaximumFileBytes);
    EXPECT_LE(static_cast<long>(fs::file_size(path + ".1")), Log::kMaximumFileBytes);
    EXPECT_FALSE(fs::exists(path + ".2"));
    // The old file ends where the current one begins; nothing in between is lost.
    auto current = fileLines(path), old = fileLines(path + ".1");
    ASSERT_FALSE(current.empty());
    ASSERT_FALSE(old.empty());
    EXPECT_EQ(std::stoi(old.front()), std::stoi(current.front()) - static_cast<int>(old.size()));
    EXPECT_EQ(std::stoi(old.back()) + 1, std::stoi(current.front()));
    EXPECT_EQ(std::stoi(current.back()), 100000 + total - 1);
    EXPECT_GT(old.size() + current.size(), static_cast<std::size_t>(perFile));

    // A file that is already full when the program starts is rotated at its first line.
    const std::string full = folder.file("full.log");
    {
        std::ofstream out(full);
        out << std::string(static_cast<std::size_t>(Log::kMaximumFileBytes) - 1, 'y') << "\n";
    }
    Log::setFile(full);
    Log::info("after a restart");
    Log::setFile("");
    EXPECT_EQ(fileLines(full), std::vector<std::string>{"after a restart"});
    EXPECT_EQ(static_cast<long>(fs::file_size(full + ".1")), Log::kMaximumFileBytes);
}
