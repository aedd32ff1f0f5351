/*
 * Runs the leaderboard panel as a chain of asynchronous requests: opening it signs in if needed,
 * then loads the board, and each reply ends in either the board or a message. Every request takes
 * a new number from request_, and a reply acts only while its number is still the latest. Starting
 * another request or closing the panel therefore silences older replies. loading_ is on between
 * showLoading and the outcome, and update animates the spinner only then.
 */
#include "game/backend/LeaderboardPanel.h"

#include <cmath>

#include "game/backend/BoardPlayer.h"
#include "game/backend/MyBoard.h"
#include "game/ui/I18n.h"
#include "platform/core/Engine.h"
#include "platform/core/Transform.h"
#include "platform/services/GameServices.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextField.h"

namespace {

// An empty or expired handle is skipped, so a layout may leave parts out.
void activate(const engine::ObjectHandle& o, bool on) {
    if (engine::SceneObject* s = o.get()) s->setActive(on);
}

void fill(const LeaderboardPanel::Row& row, const engine::LeaderboardEntry& entry) {
    // Names are the players' own text: labels show them as they are, never as markup.
    if (row.rank) row.rank->setText(std::to_string(entry.rank));
    if (row.name) row.name->setText(entry.displayName);
    if (row.score) row.score->setText(std::to_string(entry.score));
    activate(row.object, true);
}

}  // namespace

// Callbacks hold a handle and a number instead of a pointer to the panel, which may be destroyed
// before the reply comes. If Open took number 1 and Close then moved request_ to 2, the reply to 1
// gets nullptr here and does nothing.
LeaderboardPanel* LeaderboardPanel::waiting(const engine::ObjectHandle& self, std::uint64_t request) {
    engine::SceneObject* o = self.get();
    auto* panel = o ? o->getComponent<LeaderboardPanel>() : nullptr;
    return panel && panel->request_ == request ? panel : nullptr;
}

// The object is made active first, then the loading state is set, so each early return below only
// has to replace the spinner with a message.
void LeaderboardPanel::Open() {
    gameObject().setActive(true);
    if (nameField) nameField->setText(BoardPlayer::displayName());
    showLoading();
    engine::GameServices* services = engine::GameServices::currentOrNull();
    if (!services) {
        showMessage("leaderboard_offline");
        return;
    }
    if (services->isSignedIn()) {
        load();
        return;
    }
    // This number covers the sign-in alone; load takes a fresh one for the board.
    const std::uint64_t request = ++request_;
    services->signIn([self = gameObject().handle(), request](bool success) {
        LeaderboardPanel* panel = waiting(self, request);
        if (!panel) return;
        if (!success) {
            panel->showMessage("leaderboard_offline");
            return;
        }
        // Signed in only now: this report is the one the menu's press could not make.
        MyBoard::GetIntance()->UpLeaderBoad();
        panel->load();
    });
}

void LeaderboardPanel::SaveName() {
    if (!nameField) return;
    BoardPlayer::storeName(nameField->text());
    // Reading the name back shows what was really kept: trimmed, or the fallback if the field was
    // blank. The same text is what goes to the services below.
    nameField->setText(BoardPlayer::displayName());
    engine::GameServices* services = engine::GameServices::currentOrNull();
    // Not signed in yet: the next sign-in brings the name along.
    if (!services || !services->isSignedIn()) return;
    showLoading();
    // Also drops the reply of a board load still under way, which could carry the old name.
    const std::uint64_t request = ++request_;
    services->setDisplayName(nameField->text(), [self = gameObject().handle(), request](bool success) {
        LeaderboardPanel* panel = waiting(self, request);
        if (!panel) return;
        if (success)
            panel->load();
        else
            panel->showMessage("leaderboard_name_refused");
    });
}

void LeaderboardPanel::Close() {
    ++request_;  // a reply still on its way finds no one waiting
    loading_ = false;
    gameObject().setActive(false);
}

// Expects showLoading to have run already, as it does not start the spinner itself.
void LeaderboardPanel::load() {
    engine::GameServices* services = engine::GameServices::currentOrNull();
    if (!services) {
        showMessage("leaderboard_offline");
        return;
    }
    const std::uint64_t request = ++request_;
    services->loadBoard(leaderboard, kRows,
                        [self = gameObject().handle(), request](bool success, const engine::LeaderboardView& view) {
                            LeaderboardPanel* panel = waiting(self, request);
                            if (!panel) return;
                            if (success)
                                panel->showBoard(view);
                            else
                                panel->showMessage("leaderboard_offline");
                        });
}

void LeaderboardPanel::showLoading() {
    loading_ = true;
    activate(spinner, true);
    activate(list, false);
    activate(own.object, false);
    if (message) message->gameObject().setActive(false);
}

// The list and the own row stay hidden as showLoading left them, so the message stands alone.
void LeaderboardPanel::showMessage(const std::string& key) {
    loading_ = false;
    activate(spinner, false);
    if (message) {
        message->setText(I18n::Fields()[key]);
        message->gameObject().setActive(true);
    }
}

void LeaderboardPanel::showBoard(const engine::LeaderboardView& view) {
    loading_ = false;
    activate(spinner, false);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Rows past the end of the reply are hidden, so none keeps an entry from an earlier load.
        // With 50 rows and 3 entries, rows 3 to 49 go dark; entries beyond the rows are not shown.
        if (i < view.top.size())
            fill(rows[i], view.top[i]);
        else
            activate(rows[i].object, false);
    }
    activate(list, true);
    if (view.localPlayer) {
        fill(own, *view.localPlayer);
    } else {
        // Not on the board yet: the row says how to get there.
        fill(own, {0, I18n::Fields()["leaderboard_not_ranked"], 0});
        // fill has just written the placeholder zeros as "0"; a dash replaces them so they don't
        // read as a real rank and score.
        if (own.rank) own.rank->setText("-");
        if (own.score) own.score->setText("-");
    }
    // An empty board still shows the own row, with the message beside it. Otherwise any message
    // left from before is hidden.
    if (view.top.empty()) {
        if (message) {
            message->setText(I18n::Fields()["leaderboard_empty"]);
            message->gameObject().setActive(true);
        }
    } else if (message) {
        message->gameObject().setActive(false);
    }
}

void LeaderboardPanel::update() {
    if (!loading_) return;
    // The dots swell one after another.
    spin_ += engine().time().unscaledDeltaTime();
    for (std::size_t i = 0; i < spinnerDots.size(); ++i) {
        if (engine::SceneObject* dot = spinnerDots[i].get()) {
            // The scale stays between 0.6 and 1.0, and each dot lags the one before by 0.7
            // radians. With spin_ at 0, dot 0 is at 0.6 and dot 1 at about 0.86.
            const float s = 0.6f + 0.4f * std::fabs(std::sin(spin_ * 4.0f - static_cast<float>(i) * 0.7f));
            dot->transform().setLocalScale({s, s, 1.0f});
        }
    }
}
