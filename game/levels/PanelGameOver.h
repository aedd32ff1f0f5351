// The end-of-level panel of the board scene. Once the level clock has run out it
// judges the level against its mission, shows the score, the target or the collected
// candies and a headline, and on a win records the level, its high score and the best
// level and credits the level's reward to the selected network's balance; it also
// shows the stars the win earned (kept when they beat the level's best) and pays
// their gold. Either way
// it asks for one interstitial ad, and it offers Replay, Next (after a win), the way
// back to the map and Share.
//
// From a second after the clock ran out the panel is refreshed every frame until a
// button leaves the scene. The verdict is taken at the first refresh, on the shown
// score plus the points still pending, and kept; what must happen once (the sound,
// the ad, the credit, the level record) is guarded by rewardsApplied.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "game/records/ChainAvalaible.h"
#include "platform/core/Component.h"
#include "platform/core/Routine.h"

namespace engine {
class Button;
class Image;
class SceneObject;
class Sprite;
class Text;
}  // namespace engine

class AdControllerInterstitial;
class ShareButton;

class PanelGameOver : public engine::Component {
  public:
    // Elements of the board scene, set by the scene.
    engine::SceneObject* BG_GameOver = nullptr;  // a filled image: the card behind everything below
    engine::SceneObject* keo1 = nullptr;         // an image with a child text
    engine::SceneObject* keo2 = nullptr;
    engine::Button* ReplayWenWin = nullptr;
    engine::Button* ReplayWenFailed = nullptr;
    engine::Button* Next = nullptr;
    engine::Button* Cancel = nullptr;
    engine::SceneObject* Target = nullptr;
    engine::SceneObject* ThongBao = nullptr;
    engine::SceneObject* Score = nullptr;
    engine::SceneObject* gameObjectPrefabRewards = nullptr;  // the reward box, holding the two below
    engine::Text* rewardAmount = nullptr;
    engine::Image* rewardLogo = nullptr;
    ShareButton* shareButton = nullptr;
    // The stars row (three images, shown after a win) and the gold line beside its coin.
    engine::SceneObject* starsRow = nullptr;
    std::array<engine::Image*, 3> stars{};
    std::shared_ptr<engine::Sprite> starOn, starOff;
    engine::SceneObject* goldRow = nullptr;
    engine::Text* goldEarned = nullptr;
    // Made by the panel itself at set-up.
    AdControllerInterstitial* adController = nullptr;

    float latestEarnedMoney = 0.0f;
    std::optional<ChainAvalaible> latestActiveChain;
    bool latestWonTheRound = false;
    bool rewardsApplied = false;
    // What the win just shown earned: its stars and the gold they paid.
    int latestStars = 0;
    int latestGold = 0;

    void start() override;
    void update() override;

    engine::Routine delayGameOver();
    void GameOver();
    void Completed();
    void Failed();

    void ButReplay();
    void ButNext();
    void ButCancel();
    void Share();

    // The stars the level just played earns (0 when its mission is not met).
    static int judgeStars();
    // True when a won level could not be paid: no record for the selected network, or
    // a stored balance that cannot be read. The reward box then stays hidden.
    bool rewardWithheld() const { return rewardWithheld_; }

  private:
    void showReward(const ChainAvalaible& chain, float amount);
    // The reward box of a level played without its clock: it pays no coin and says so.
    void showNoCoin();
    void applyWinOnce(const ChainAvalaible* chain, float amount);
    void payStarsOnce();
    void showStars(bool won);
    void askForAd();
    void logEnding(bool won) const;

    bool rewardWithheld_ = false;
    bool withoutClock_ = false;
    // Won or failed, taken at the first refresh and kept.
    std::optional<bool> verdict_;
};
