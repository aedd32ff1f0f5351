#include "game/levels/PanelGameOver.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <vector>

#include "game/board/GameControll.h"
#include "game/board/MainGame.h"
#include "game/records/ChainDirectory.h"
#include "game/records/ChainLogo.h"
#include "game/records/Coordinator.h"
#include "game/records/DifficultyManager.h"
#include "game/records/GoldTable.h"
#include "game/records/PlayerPrefsControll.h"
#include "game/records/PrefKeys.h"
#include "game/records/WinReports.h"
#include "game/records/WithheldRewards.h"
#include "game/sound/SoundController.h"
#include "game/state/GameData.h"
#include "game/state/SceneIds.h"
#include "game/ui/AdControllerInterstitial.h"
#include "game/ui/I18n.h"
#include "game/ui/ShareButton.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Sprite.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

using engine::Log;

namespace {

void show(engine::SceneObject* o, bool on) {
    if (o) o->setActive(on);
}
void show(engine::Button* b, bool on) {
    if (b) b->gameObject().setActive(on);
}

// The label of an element: on the element itself or on one of its children.
engine::Text* textOf(engine::SceneObject* o) { return o ? o->getComponentInChildren<engine::Text>(true) : nullptr; }
void setText(engine::SceneObject* o, const std::string& text) {
    if (engine::Text* t = textOf(o)) t->setText(text);
}

void play(SoundController::CLIP clip) {
    if (SoundController::Intance) SoundController::Intance->Play(clip);
}

const std::string& tr(const char* key) { return I18n::Fields()[key]; }

// A collection goal: the candy's picture and "collected/required" in its child text.
void showGoal(engine::SceneObject* goal, const std::shared_ptr<engine::Sprite>& sprite, int collected, int required) {
    if (!goal) return;
    goal->setActive(true);
    // Without a sprite the image keeps the picture it had.
    if (auto* image = goal->getComponent<engine::Image>(); image && sprite) image->setSprite(sprite);
    engine::Text* label = nullptr;
    // The search goes through the children and stops at the first one that has a text; if none
    // has, label ends as null.
    for (engine::SceneObject* child : goal->children()) {
        if ((label = child->getComponentInChildren<engine::Text>(true))) break;
    }
    if (label) label->setText(std::to_string(collected) + "/" + std::to_string(required));
}

}  // namespace

void PanelGameOver::start() {
    if (ReplayWenWin) ReplayWenWin->addHandler([this] { ButReplay(); });
    if (ReplayWenFailed) ReplayWenFailed->addHandler([this] { ButReplay(); });
    if (Next) Next->addHandler([this] { ButNext(); });
    if (Cancel) Cancel->addHandler([this] { ButCancel(); });
    show(keo1, false);
    show(keo2, false);
    show(starsRow, false);
    show(goldRow, false);
    show(ReplayWenWin, false);
    show(ReplayWenFailed, false);
    show(Next, false);
    show(Target, false);
    if (BG_GameOver) {
        if (auto* bg = BG_GameOver->getComponent<engine::Image>()) bg->setFillAmount(0.0f);
        BG_GameOver->setActive(false);
    }
    if (auto* overlay = gameObject().getComponent<engine::Image>()) overlay->setColor({0, 0, 0, 0});
    rewardsApplied = false;
    rewardWithheld_ = false;
    latestStars = 0;
    latestGold = 0;
    withoutClock_ = engine::Prefs::bound() && engine::Prefs::getInt(PrefKeys::kTimeDisabled) == 1;
    verdict_.reset();
    adController = &gameObject().addComponent<AdControllerInterstitial>();
    // The ad is a courtesy to the service: a service that is missing or refuses must not
    // keep the panel from judging the level.
    try {
        adController->InitializeAds();
        adController->LoadAd();
    } catch (const std::exception& ex) {
        Log::error(ex.what());
    }
}

void PanelGameOver::update() {
    // Every frame starts its own routine, so at 60 frames a second about sixty are waiting at once
    // and one of them reaches GameOver in each frame.
    if (GameControll::isGameOver) startRoutine(delayGameOver());
}

engine::Routine PanelGameOver::delayGameOver() {
    co_await engine::Wait::seconds(1.0f);
    GameOver();
}

int PanelGameOver::judgeStars() {
    if (!GameData::missionFulfilled()) return 0;
    if (GameData::MissionType == GameData::MISSIONTYPE::SCORE) {
        if (GameData::TargetScore <= 0) return GoldTable::kMaxStars;
        return GoldTable::starsFor(static_cast<float>(GameData::Score) / static_cast<float>(GameData::TargetScore));
    }
    // The weakest goal decides: two kinds are only as far along as the one behind.
    const auto& goals = *GameData::KeoCollection;
    float share = 1e9f;
    const int got[2] = {GameData::NumKeo1, GameData::NumKeo2};
    for (std::size_t i = 0; i < goals.size() && i < 2; ++i) {
        if (goals[i].Count <= 0) continue;
        share = std::min(share, static_cast<float>(got[i]) / static_cast<float>(goals[i].Count));
    }
    return GoldTable::starsFor(share);
}

void PanelGameOver::GameOver() {
    if (!verdict_) {
        // The verdict is taken once, on the whole score: points still on their way
        // into the shown score join it now, so the panel, the high score and the
        // share text all name the figure that was judged.
        GameControll::takePendingPoints();
        verdict_ = GameData::missionFulfilled();
    }
    show(gameObjectPrefabRewards, false);
    showStars(*verdict_);
    if (BG_GameOver) {
        BG_GameOver->setActive(true);
        if (auto* bg = BG_GameOver->getComponent<engine::Image>()) {
            bg->setFillAmount(bg->fillAmount() + engine().time().deltaTime());
        }
    }
    if (auto* overlay = gameObject().getComponent<engine::Image>()) overlay->setColor({0, 0, 0, 0.75f});
    setText(Score, tr("score") + std::to_string(GameData::Score));

    if (GameData::MissionType == GameData::MISSIONTYPE::SCORE) {
        show(Target, true);
        setText(Target, tr("target") + "\n" + std::to_string(GameData::TargetScore));
    } else if (GameData::KeoCollection && !GameData::KeoCollection->empty()) {
        const auto& goals = *GameData::KeoCollection;
        showGoal(keo1, GameData::Keo1, GameData::NumKeo1, goals[0].Count);
        if (goals.size() >= 2) showGoal(keo2, GameData::Keo2, GameData::NumKeo2, goals[1].Count);
    }

    if (*verdict_) {
        Completed();
    } else {
        Failed();
    }
}

void PanelGameOver::Completed() {
    if (!rewardsApplied) play(SoundController::CLIP::WIN);
    PlayerPrefsControll::SaveHigh(GameData::Level, GameData::Score);
    PlayerPrefsControll::SetBest(GameData::Level);
    if (engine::Text* headline = textOf(ThongBao)) {
        headline->setText(tr("level") + " " + std::to_string(GameData::Level) + " " + tr("completed"));
        headline->setColor(engine::Color::white());
    }
    show(ReplayWenFailed, false);
    show(ReplayWenWin, true);
    show(Next, true);

    if (!rewardsApplied && withoutClock_) {
        // A level without its clock is recorded like any win, stars and their gold
        // too, and pays no coin.
        logEnding(true);
        askForAd();
        Log::info("Level " + std::to_string(GameData::Level) + " won without a reward: played without the clock");
        PlayerPrefsControll::SaveLevel(GameData::Level);
        rewardWithheld_ = true;
        latestActiveChain.reset();
        latestEarnedMoney = 0.0f;
        latestWonTheRound = true;
        rewardsApplied = true;
        payStarsOnce();
        showNoCoin();
    } else if (withoutClock_) {
        showNoCoin();
    } else if (!rewardsApplied) {
        // The amount is worked out once; every later refresh shows what was credited.
        const ChainAvalaible* chain = ChainDirectory::find(engine::Prefs::getString(PrefKeys::kSelectedChain));
        float amount = 0.0f;
        if (chain) {
            amount = DifficultyManager::multiplyIntFactoryByLevelRewarding(Coordinator().getReward(GameData::Level));
            showReward(*chain, amount);
        }
        applyWinOnce(chain, amount);
        payStarsOnce();
    } else if (latestActiveChain) {
        showReward(*latestActiveChain, latestEarnedMoney);
    }
    // A won level that paid nothing has no coin to name in its share message.
    if (rewardWithheld_ && shareButton) shareButton->gameObject().setActive(false);
}

void PanelGameOver::payStarsOnce() {
    latestStars = judgeStars();
    PlayerPrefsControll::SaveStars(GameData::Level, latestStars);
    latestGold = GoldTable::goldFor(latestStars);
    try {
        const int now = PlayerPrefsControll::AddGold(latestGold);
        Log::info("Level " + std::to_string(GameData::Level) + ": " + std::to_string(latestStars) + " stars, +" +
                  std::to_string(latestGold) + " gold (" + std::to_string(now) + ")");
    } catch (const std::exception& ex) {
        // An unreadable count is left as it is stored: no gold beats gold lost.
        Log::error("Level " + std::to_string(GameData::Level) + " paid no gold: the stored gold cannot be read (" +
                   ex.what() + ")");
        latestGold = 0;
    }
    showStars(true);
}

void PanelGameOver::showStars(bool won) {
    show(starsRow, won);
    for (std::size_t i = 0; i < stars.size(); ++i) {
        if (stars[i]) stars[i]->setSprite(static_cast<int>(i) < latestStars ? starOn : starOff);
    }
    show(goldRow, won && latestGold > 0);
    if (goldEarned) goldEarned->setText("+" + std::to_string(latestGold));
}

void PanelGameOver::showReward(const ChainAvalaible& chain, float amount) {
    if (!gameObjectPrefabRewards) return;
    if (rewardAmount) rewardAmount->setText("+" + Coordinator::parseBasedOnDecimals(amount, chain.decimals));
    if (rewardLogo) {
        auto sprite = ChainLogo::sprite(engine(), ChainLogo::path(chain.symbol));
        if (sprite) rewardLogo->setSprite(sprite);
        rewardLogo->gameObject().setActive(sprite != nullptr);
    }
    gameObjectPrefabRewards->setActive(true);
}

void PanelGameOver::showNoCoin() {
    if (!gameObjectPrefabRewards) return;
    if (engine::SceneObject* label = gameObjectPrefabRewards->findChild("Amount")) {
        setText(label, tr("no_coin_without_clock"));
    }
    if (engine::SceneObject* logo = gameObjectPrefabRewards->findChild("Logo")) logo->setActive(false);
    gameObjectPrefabRewards->setActive(true);
}

void PanelGameOver::applyWinOnce(const ChainAvalaible* chain, float amount) {
    logEnding(true);
    askForAd();
    // A won level is recorded whatever happens to its reward.
    bool credited = false;
    bool reported = false;
    if (!chain) {
        Log::warning("Level " + std::to_string(GameData::Level) + " won without a reward: " +
                     (ChainDirectory::listPresent() ? "the network list has no record for \"" +
                                                          engine::Prefs::getString(PrefKeys::kSelectedChain) + "\""
                                                    : std::string("the network list has not arrived")));
    } else if (amount == 0.0f) {
        // Nothing to add (no connection): the stored balance is left exactly as it is.
        Log::info("Level " + std::to_string(GameData::Level) + " won without a reward: no connection");
        credited = true;
    } else {
        // With a ticket the service credits the same win once it hears of it: the
        // report is kept in the flush that keeps the credit (SaveLevel's below), and
        // the list is read first, so that one that cannot be read withholds the credit
        // instead of paying a win the service would never hear of.
        std::optional<std::vector<WinReports::Report>> reports;
        bool payable = true;
        if (WinReports::hasTicketFor(GameData::Level)) {
            try {
                reports = WinReports::waiting();
            } catch (const std::exception& ex) {
                Log::error("Level " + std::to_string(GameData::Level) + " won without a reward: " + ex.what());
                payable = false;
            }
        }
        if (payable) {
            try {
                Coordinator::creditReward(chain->symbol, amount);
                credited = true;
                Log::info("Credited +" + Coordinator::parseBasedOnDecimals(amount, chain->decimals) + " " +
                          chain->symbol + " for level " + std::to_string(GameData::Level));
            } catch (const std::exception& ex) {
                Log::error("Level " + std::to_string(GameData::Level) +
                           " won without a reward: the stored balance cannot be read (" + ex.what() + ")");
            }
        }
        if (credited && reports) reported = WinReports::recordWin(GameData::Level, std::move(*reports));
    }
    PlayerPrefsControll::SaveLevel(GameData::Level);
    if (reported) WinReports::sendWaiting();
    // Before the service's key arrived the stored balance (or the list) is out of reach:
    // the reward waits for it and is paid once it comes. The run's ticket goes with
    // it, so that the service hears of the win when it is paid.
    if (!credited && !WithheldRewards::keyIn()) {
        WithheldRewards::add({GameData::Level, engine::Prefs::getString(PrefKeys::kSelectedChain),
                              WinReports::takeTicket(GameData::Level)});
        Log::info("The reward of level " + std::to_string(GameData::Level) + " waits for the service's key");
    }
    if (credited) {
        latestActiveChain = *chain;
        latestEarnedMoney = amount;
    } else {
        rewardWithheld_ = true;
        latestActiveChain.reset();
        latestEarnedMoney = 0.0f;
        show(gameObjectPrefabRewards, false);
    }
    latestWonTheRound = true;
    rewardsApplied = true;
}

void PanelGameOver::Failed() {
    latestActiveChain.reset();
    latestEarnedMoney = 0.0f;
    latestWonTheRound = false;
    if (!rewardsApplied) play(SoundController::CLIP::FAIL);
    if (engine::Text* headline = textOf(ThongBao)) {
        headline->setText(tr("level") + " " + std::to_string(GameData::Level) + " " + tr("failed"));
        headline->setColor(engine::Color::white());
    }
    show(ReplayWenWin, false);
    show(Next, false);
    show(ReplayWenFailed, true);
    // Despite its name, rewardsApplied also marks the one-off steps of a failed level as done.
    if (!rewardsApplied) {
        logEnding(false);
        askForAd();
        rewardsApplied = true;
    }
}

// Failures are logged and dropped, because applyWinOnce calls this before it credits the reward
// and saves the level.
void PanelGameOver::askForAd() {
    if (!adController) return;
    try {
        adController->ShowAd();
    } catch (const std::exception& ex) {
        Log::error(ex.what());
    }
}

// The two collected figures are the counters of the first and second goal: "12/3" means 12 of one
// and 3 of the other, unlike the collected/required pair on the panel.
void PanelGameOver::logEnding(bool won) const {
    Log::info("Level " + std::to_string(GameData::Level) + " ended: " + (won ? "won" : "failed") + ", score " +
              std::to_string(GameData::Score) + ", collected " + std::to_string(GameData::NumKeo1) + "/" +
              std::to_string(GameData::NumKeo2));
}

void PanelGameOver::ButReplay() {
    play(SoundController::CLIP::EAT);
    // The flag is static and so outlives the scene; it has to be set before the reload.
    MainGame::isrestart = true;
    engine().reloadScene();
}

void PanelGameOver::ButNext() {
    play(SoundController::CLIP::EAT);
    GameData::NextLevel = true;
    engine().loadSceneAsync(SceneIds::kMap.name);
}

void PanelGameOver::ButCancel() {
    play(SoundController::CLIP::EAT);
    engine().loadSceneAsync(SceneIds::kMap.name);
}

void PanelGameOver::Share() {
    if (!shareButton) return;
    // Before the first refresh these still hold their defaults: not won, no chain, an amount of 0.
    shareButton->ClickShareButton(latestWonTheRound, latestActiveChain, latestEarnedMoney);
}
