// One level's button on the map: the level definition the map scene gives it, the
// shop it opens, and the crypto reward label it draws under itself.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/levels/LevelShow.h"
#include "game/levels/LevelTable.h"
#include "game/state/GameData.h"
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

class LevelControll : public engine::Component {
  public:
    LevelControll() { disableUpdate(); }

    int Level = 1;
    GameData::MISSIONTYPE MissionType = GameData::MISSIONTYPE::SCORE;
    int TargetScore = 0;
    std::shared_ptr<std::vector<GameData::Collection>> Collection =
        std::make_shared<std::vector<GameData::Collection>>();
    engine::ObjectHandle panelShop;
    int TimePlay = 60;
    // The reward label's template under its resource path, and its children: each card
    // holds a copy of it, so the card finds them by these names in its copy.
    static constexpr const char* kRewardsTemplate = "Prefabs/Rewards";
    static constexpr const char* kRewardsAmount = "Amount";
    static constexpr const char* kRewardsLogo = "Logo";
    std::string prefabRewards;

    void awake() override;
    void OnClick();
    void Play();

    // The level this card opens, as the level table writes it.
    LevelDefinition definition() const;
    // What choosing a level hands to the board scene, from its card or straight from the
    // command line: the level's rules in GameData, then the pictures of its goals, each
    // from `picture` (none without one).
    static void choose(const LevelDefinition& level, const LevelShow::GoalPicture& picture);

    // The reward label made at set-up; none when the selected network has no record.
    engine::SceneObject* rewardLabel() const { return reward_.get(); }

  private:
    void showReward(engine::SceneObject& card);
    engine::ObjectHandle reward_;
};
