// The engine's log: plain lines to standard error and to a log file. The last lines
// are kept in memory so that tests can read them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Log {
public:
    static void info(std::string_view line);
    static void warning(std::string_view line);
    // Writes "ERROR " followed by the text.
    static void error(std::string_view text);

    // Where lines are also appended; empty stops writing a file.
    static void setFile(const std::string& path);
    static void setEcho(bool toStandardError);
    static std::vector<std::string> lines();
    static bool contains(std::string_view fragment);
    static void clear();
};

}  // namespace engine
