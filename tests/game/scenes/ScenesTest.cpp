#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "game/scenes/Scenes.h"
#include "game/state/SceneIds.h"
#include "platform/core/Engine.h"

namespace {

using Named = std::set<std::pair<int, std::string>>;

// The game's list of scenes and the engine's table agree both ways: a controller that
// opens a scene by its id always finds it built, and no scene is built that nothing
// can name.
TEST(Scenes, RegistersExactlyTheScenesOfTheIdTable) {
    engine::Engine e;
    Scenes::registerAll(e);
    Named registered, listed;
    for (const auto& entry : e.scenes().entries()) registered.emplace(entry.index, entry.name);
    for (const SceneIds::Id& id : SceneIds::kAll) {
        listed.emplace(id.index, id.name);
        const auto* byIndex = e.scenes().byIndex(id.index);
        ASSERT_NE(byIndex, nullptr) << id.name;
        EXPECT_EQ(byIndex, e.scenes().byName(id.name)) << id.name;
    }
    EXPECT_EQ(registered, listed);
}

}  // namespace
