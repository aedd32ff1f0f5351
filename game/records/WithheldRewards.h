// Wins of this session that could not be paid because the service's key or network
// list had not arrived yet: a balance stored under the service's key cannot be read
// under the fallback key, and without the list there is no coin to pay in. Each is
// paid once, when both are in (the stats loader settles them). Kept in memory only:
// what the player sees of a win was decided as it ended.
//
// A win whose run held the service's level ticket keeps it, and its report goes into
// the waiting list (WinReports) in the flush that pays it, so that the service's
// ledger credits the same win once too.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class WithheldRewards {
  public:
    struct Win {
        int level = 0;
        std::string symbol;                 // the network selected when it was won
        std::optional<std::string> ticket;  // the run's level ticket, if it held one
    };

    // The service's key is in force (the stats loader says so once a reply applied).
    static bool keyIn() { return keyIn_; }
    static void setKeyIn(bool in) { keyIn_ = in; }

    // A won level whose reward waits.
    static void add(Win win) { wins_.push_back(std::move(win)); }
    static std::size_t count() { return wins_.size(); }
    // Pays each waiting win in the network it was won on, its reward worked out as the
    // end panel would now, and keeps its report beside the credit; a win that still
    // cannot be paid stays. Throws nothing.
    static void settle();

    static void resetForTests() {
        wins_.clear();
        keyIn_ = false;
    }

  private:
    static inline std::vector<Win> wins_;
    static inline bool keyIn_ = false;
};
