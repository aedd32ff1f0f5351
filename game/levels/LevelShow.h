// How a level card looks: its number, its mission, the player's high score on it,
// and whether it is open.
#pragma once

#include <functional>
#include <memory>

#include "game/state/GameData.h"
#include "platform/core/Component.h"

namespace engine {
class Image;
class Sprite;
class Text;
}  // namespace engine

class LevelControll;

class LevelShow : public engine::Component {
  public:
    LevelShow() { disableUpdate(); }

    engine::Text* txtLevel = nullptr;
    engine::Text* txtTarget = nullptr;
    // Each with a child text for the count.
    engine::Image* keo0 = nullptr;
    engine::Image* keo1 = nullptr;
    engine::Image* keo2 = nullptr;
    std::shared_ptr<engine::Sprite> dua, dau, hanh, tao, ot, ngo;
    std::shared_ptr<engine::Sprite> playOn, playOff;
    engine::Image* play = nullptr;
    LevelControll* levelcontroll = nullptr;

    void awake() override;
    void start() override;
    std::shared_ptr<engine::Sprite> GetSprite(const GameData::Collection& collection) const;
    // The field that holds the sprite of a candy kind; nullptr for a value outside the kinds.
    std::shared_ptr<engine::Sprite>* spriteOf(GameData::KEOCOLLECTION kind);

    using GoalPicture = std::function<std::shared_ptr<engine::Sprite>(const GameData::Collection& goal)>;
    // GameData::Keo1 and Keo2, the pictures the board shows of a collection level's goals
    // (the level in GameData), each from `picture`.
    static void setGoalPictures(const GoalPicture& picture);

  private:
    void showGoal(engine::Image* image, const GameData::Collection& goal);
};
