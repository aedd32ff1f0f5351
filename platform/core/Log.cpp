#include "platform/core/Log.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>

namespace engine {

namespace {

constexpr std::size_t kKeptLines = 2000;

struct LogState {
    std::mutex mutex;
    std::deque<std::string> recent;
    bool echo = true;
    std::FILE* file = nullptr;
    std::string path;
    long fileBytes = 0;
    // The last line written, and how many equal lines came after it unwritten.
    std::optional<std::string> last;
    long repeats = 0;

    void emit(const std::string& line) {
        if (echo) std::fprintf(stderr, "%s\n", line.c_str());
        if (!file) return;
        const long size = static_cast<long>(line.size()) + 1;
        if (fileBytes > 0 && fileBytes + size > Log::kMaximumFileBytes) rotate();
        if (!file) return;
        std::fprintf(file, "%s\n", line.c_str());
        std::fflush(file);
        fileBytes += size;
    }

    void writeRepeats() {
        if (repeats == 0) return;
        emit("last line repeated " + std::to_string(repeats) + (repeats == 1 ? " time" : " times"));
        repeats = 0;
    }

    // The full file becomes the one old file (replacing the one before) and writing
    // goes on in a new one.
    void rotate() {
        std::fclose(file);
        std::rename(path.c_str(), (path + ".1").c_str());
        file = std::fopen(path.c_str(), "w");
        fileBytes = 0;
    }

    void open(const std::string& newPath) {
        writeRepeats();
        if (file) std::fclose(file);
        file = nullptr;
        path = newPath;
        fileBytes = 0;
        last.reset();
        if (path.empty()) return;
        file = std::fopen(path.c_str(), "a");
        if (file && std::fseek(file, 0, SEEK_END) == 0) fileBytes = std::ftell(file);
    }
};

// Never destroyed: objects that end after it may still log. A count still pending
// when the program ends is written all the same.
LogState& state() {
    static LogState* s = [] {
        auto* made = new LogState;
        std::atexit([] {
            LogState& st = state();
            std::lock_guard lock(st.mutex);
            st.writeRepeats();
            if (st.file) std::fflush(st.file);
        });
        return made;
    }();
    return *s;
}

void write(std::string line) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    // A failure that repeats every frame would otherwise write sixty lines a second.
    if (s.last && *s.last == line) {
        ++s.repeats;
    } else {
        s.writeRepeats();
        s.emit(line);
        s.last = line;
    }
    s.recent.push_back(std::move(line));
    if (s.recent.size() > kKeptLines) s.recent.pop_front();
}

}  // namespace

void Log::info(std::string_view line) { write(std::string(line)); }
void Log::warning(std::string_view line) { write("WARNING " + std::string(line)); }
void Log::error(std::string_view text) { write("ERROR " + std::string(text)); }

void Log::setFile(const std::string& path) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.open(path);
}

void Log::setEcho(bool toStandardError) {
    std::lock_guard lock(state().mutex);
    state().echo = toStandardError;
}

std::vector<std::string> Log::lines() {
    std::lock_guard lock(state().mutex);
    return {state().recent.begin(), state().recent.end()};
}

bool Log::contains(std::string_view fragment) {
    std::lock_guard lock(state().mutex);
    for (const auto& l : state().recent) {
        if (l.find(fragment) != std::string::npos) return true;
    }
    return false;
}

void Log::clear() {
    std::lock_guard lock(state().mutex);
    state().recent.clear();
}

}  // namespace engine
