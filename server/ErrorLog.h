// The service's lines on its standard error. A line equal to the one before is counted,
// not written, as the game's log does: a store that is down fails every request alike, and
// one line per request would bury everything else (and fill the disk that holds the log).
#pragma once

#include <string_view>

namespace server {

class ErrorLog {
  public:
    // Writes "fizzmarrow-server: " and the line, unless it repeats the last one written.
    static void write(std::string_view line);
    // Writes "last line repeated N times" for the repeats counted so far, so that a count
    // shows while the failure lasts; the next equal line is written again in full.
    static void flushRepeats();
};

}  // namespace server
