// The backend's global figures, the reply of "/stats". dynamic_key is the cipher key
// for stored values: a secret, never logged.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Stats {
    std::int32_t base_reward = 0;
    std::int32_t minimum_gwei = 0;
    std::string dynamic_key;
    // The keys rotations replaced, newest first (none from an older service).
    std::vector<std::string> previous_keys;

    template <typename F>
    void jsonFields(F&& field) {
        field("base_reward", base_reward);
        field("minimum_gwei", minimum_gwei);
        field("dynamic_key", dynamic_key);
        field("previous_keys", previous_keys);
    }
};
