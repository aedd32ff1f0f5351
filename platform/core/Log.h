// The engine's log: plain lines to standard error and to a log file. A line equal to
// the one before is counted, not written; the count is written as "last line repeated
// N times" when another line comes (or the file changes, or the program ends). The
// file is rotated when it would pass kMaximumFileBytes: it becomes path + ".1",
// replacing the older one, and a new file begins. The last lines are kept in memory,
// every one of them as logged, so that tests can read them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Log {
  public:
    static constexpr long kMaximumFileBytes = 4L * 1024 * 1024;

    static void info(std::string_view line);
    static void warning(std::string_view line);
    // Writes "ERROR " followed by the text.
    static void error(std::string_view text);

    // Where lines are also appended (after what the file holds); empty stops writing
    // a file.
    static void setFile(const std::string& path);
    static void setEcho(bool toStandardError);
    static std::vector<std::string> lines();
    static bool contains(std::string_view fragment);
    static void clear();
};

}  // namespace engine
