#include "server/RequestStats.h"

namespace server {

namespace {

constexpr std::size_t kReasonLength = 160;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Each thread keeps to one shard, dealt out in turn.
std::size_t shardOfThisThread(std::size_t shards) {
    static std::atomic<std::size_t> next{0};
    thread_local const std::size_t mine = next.fetch_add(1, std::memory_order_relaxed) % shards;
    return mine;
}

}  // namespace

std::string RequestStats::reasonOf(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size() && out.size() < kReasonLength;) {
        const char c = text[i];
        if (!isDigit(c)) {
            // One line: a reason is a counter's name.
            out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
            ++i;
            continue;
        }
        // Digits, and a "." or "," only between digits: 0.001 and 1,000 are each one N.
        while (i < text.size() && (isDigit(text[i]) ||
                                   ((text[i] == '.' || text[i] == ',') && i + 1 < text.size() && isDigit(text[i + 1]))))
            ++i;
        out += 'N';
    }
    return out;
}

void RequestStats::replied(const HttpRequest*, const HttpResponse& response) {
    const unsigned status = response.result_int();
    auto& statuses = shards_[shardOfThisThread(kShards)].statuses;
    if (status < statuses.size()) statuses[status].fetch_add(1, std::memory_order_relaxed);
    // A failure is counted by its kind where it happened; anything else at 400 or above
    // was refused, and its text says why.
    if (status < 400 || status == 500) return;
    std::string name = "refusal " + std::to_string(status) + " " + reasonOf(response.body());
    std::lock_guard lock(mutex_);
    // Bounded over the whole run, so that neither the store's totals nor the scrape grow
    // without end.
    if (sinceStart_.size() >= kReasonLimit && !sinceStart_.count(name)) name = "refusal (other)";
    ++pending_[name];
    ++sinceStart_[name];
}

void RequestStats::failed(std::string_view kind) {
    std::string name = "error " + std::string(kind);
    std::lock_guard lock(mutex_);
    ++pending_[name];
    ++sinceStart_[name];
}

std::map<std::string, std::int64_t> RequestStats::sinceStart() const {
    std::lock_guard lock(mutex_);
    return sinceStart_;
}

bool RequestStats::flushTo(Storage& storage) {
    std::map<std::string, std::int64_t> deltas;
    {
        std::lock_guard lock(mutex_);
        deltas.swap(pending_);
    }
    for (auto& shard : shards_)
        for (std::size_t status = 0; status < shard.statuses.size(); ++status)
            if (const auto n = shard.statuses[status].exchange(0, std::memory_order_relaxed))
                deltas["status " + std::to_string(status)] += n;
    if (deltas.empty()) return true;
    try {
        storage.addCounts(deltas);
        return true;
    } catch (const std::exception&) {
        // Kept for the next flush; the store's trouble shows in /healthz and in the
        // errors of the requests themselves.
        std::lock_guard lock(mutex_);
        for (const auto& [name, n] : deltas) pending_[name] += n;
        return false;
    }
}

}  // namespace server
