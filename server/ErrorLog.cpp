#include "server/ErrorLog.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>

namespace server {

namespace {

struct State {
    std::mutex mutex;
    std::optional<std::string> last;
    long repeats = 0;

    void writeRepeats() {
        if (repeats > 0)
            std::fprintf(stderr, "fizzmarrow-server: last line repeated %ld %s\n", repeats,
                         repeats == 1 ? "time" : "times");
        repeats = 0;
    }
};

// Never destroyed: threads that end after main may still write; a count still pending at
// the end is written all the same.
State& state() {
    static State* s = [] {
        auto* made = new State;
        std::atexit([] { ErrorLog::flushRepeats(); });
        return made;
    }();
    return *s;
}

}  // namespace

void ErrorLog::write(std::string_view line) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.last && *s.last == line) {
        ++s.repeats;
        return;
    }
    s.writeRepeats();
    std::fprintf(stderr, "fizzmarrow-server: %.*s\n", static_cast<int>(line.size()), line.data());
    s.last = std::string(line);
}

void ErrorLog::flushRepeats() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.writeRepeats();
    s.last.reset();
}

}  // namespace server
