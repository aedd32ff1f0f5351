// A list shared between scenes: it lives for the process, not with a scene, so
// what one scene puts in it the next one finds. Items keep their insertion order;
// an item already in the list is not added again.
#pragma once

#include <algorithm>
#include <vector>

#include "platform/base/Error.h"

template <typename T>
class RuntimeSet {
  public:
    std::vector<T> Items;

    void Add(const T& thing) {
        if (std::find(Items.begin(), Items.end(), thing) == Items.end()) Items.push_back(thing);
    }
    void Remove(const T& thing) {
        auto it = std::find(Items.begin(), Items.end(), thing);
        if (it != Items.end()) Items.erase(it);
    }
    // Throws engine::Error for an index outside the list.
    void RemoveAt(int index) {
        if (index < 0 || index >= GetCount()) throw engine::Error("RemoveAt: index out of range");
        Items.erase(Items.begin() + index);
    }
    void Clear() { Items.clear(); }
    int GetCount() const { return static_cast<int>(Items.size()); }
};
