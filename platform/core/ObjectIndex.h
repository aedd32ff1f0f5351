// Scene objects by id, for the lookups every handle makes (a board's pieces are
// reached through handles many times a frame): open addressing on a power-of-two
// table, linear probing, and deletion by shifting back, so no tombstones build up
// however many objects come and go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class SceneObject;

class ObjectIndex {
  public:
    SceneObject* find(std::uint64_t id) const {
        if (id == 0 || slots_.empty()) return nullptr;
        for (std::size_t i = home(id);; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.id == id) return s.object;
            if (s.id == 0) return nullptr;
        }
    }

    // id is not in the index yet, and not 0.
    void insert(std::uint64_t id, SceneObject* object) {
        if ((count_ + 1) * 2 > slots_.size()) grow();
        place(id, object);
        ++count_;
    }

    void erase(std::uint64_t id) {
        if (id == 0 || slots_.empty()) return;
        std::size_t i = home(id);
        while (slots_[i].id != id) {
            if (slots_[i].id == 0) return;
            i = (i + 1) & mask_;
        }
        // Move later members of the probe run into the hole where their home allows it.
        for (std::size_t j = (i + 1) & mask_; slots_[j].id != 0; j = (j + 1) & mask_) {
            const std::size_t k = home(slots_[j].id);
            const bool stays = (i <= j) ? (i < k && k <= j) : (i < k || k <= j);
            if (stays) continue;
            slots_[i] = slots_[j];
            i = j;
        }
        slots_[i] = Slot{};
        --count_;
    }

    void clear() {
        slots_.clear();
        mask_ = 0;
        count_ = 0;
    }

  private:
    struct Slot {
        std::uint64_t id = 0;
        SceneObject* object = nullptr;
    };

    std::size_t home(std::uint64_t id) const {
        return static_cast<std::size_t>((id * 0x9E3779B97F4A7C15ull) >> 32) & mask_;
    }

    void place(std::uint64_t id, SceneObject* object) {
        std::size_t i = home(id);
        while (slots_[i].id != 0) i = (i + 1) & mask_;
        slots_[i] = Slot{id, object};
    }

    void grow() {
        std::vector<Slot> old;
        old.swap(slots_);
        slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
        mask_ = slots_.size() - 1;
        for (const Slot& s : old) {
            if (s.id != 0) place(s.id, s.object);
        }
    }

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t count_ = 0;
};

}  // namespace engine
