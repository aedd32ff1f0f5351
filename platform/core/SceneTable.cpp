/*
 * Registers scenes and finds them by linear search. add checks both the index and the name before
 * storing, so a lookup has at most one match.
 */
#include "platform/core/SceneTable.h"

#include "platform/base/Error.h"

namespace engine {

void SceneTable::add(int index, std::string name, SceneBuilder build) {
    if (byIndex(index)) throw Error("scene index " + std::to_string(index) + " is registered twice");
    if (byName(name)) throw Error("scene \"" + name + "\" is registered twice");
    entries_.push_back({index, std::move(name), std::move(build)});
}

// The pointer leads into entries_, so a later add may invalidate it; nullptr means no match.
const SceneTable::Entry* SceneTable::byIndex(int index) const {
    for (const auto& e : entries_) {
        if (e.index == index) return &e;
    }
    return nullptr;
}

const SceneTable::Entry* SceneTable::byName(std::string_view name) const {
    for (const auto& e : entries_) {
        if (e.name == name) return &e;
    }
    return nullptr;
}

}  // namespace engine
