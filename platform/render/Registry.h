// The live components of one kind, in creation order, so the drawing and hit
// tests need not walk every scene object each frame. A component joins in its
// constructor and leaves in its destructor; users check isActiveAndEnabled().
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace engine {

template <typename T>
class Registry {
  public:
    static void add(T* c) { items().push_back(c); }
    static void remove(T* c) {
        auto& v = items();
        v.erase(std::remove(v.begin(), v.end(), c), v.end());
    }
    static const std::vector<T*>& all() { return items(); }
    static std::uint64_t nextSequence() {
        static std::uint64_t next = 0;
        return ++next;
    }

  private:
    static std::vector<T*>& items() {
        static std::vector<T*> v;
        return v;
    }
};

}  // namespace engine
