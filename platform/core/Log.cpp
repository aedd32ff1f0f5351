#include "platform/core/Log.h"

#include <cstdio>
#include <deque>
#include <mutex>

namespace engine {

namespace {
struct LogState {
    std::mutex mutex;
    std::deque<std::string> recent;
    std::FILE* file = nullptr;
    bool echo = true;
};
LogState& state() {
    static LogState s;
    return s;
}
constexpr std::size_t kKeptLines = 2000;

void write(std::string line) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.echo) std::fprintf(stderr, "%s\n", line.c_str());
    if (s.file) {
        std::fprintf(s.file, "%s\n", line.c_str());
        std::fflush(s.file);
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
    if (s.file) std::fclose(s.file);
    s.file = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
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
