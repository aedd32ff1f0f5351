#include "game/records/WithheldRewards.h"

#include <exception>
#include <string>

#include "game/records/ChainDirectory.h"
#include "game/records/Coordinator.h"
#include "game/records/DifficultyManager.h"
#include "game/records/WinReports.h"
#include "platform/base/Error.h"
#include "platform/core/Log.h"
#include "platform/store/Prefs.h"

void WithheldRewards::settle() {
    if (!keyIn_ || wins_.empty()) return;
    std::vector<Win> left;
    bool reported = false;
    for (Win& win : wins_) {
        const ChainAvalaible* chain = ChainDirectory::find(win.symbol);
        if (chain == nullptr) {
            left.push_back(std::move(win));
            continue;
        }
        // The list is read before the credit, as the end panel does: a list that cannot
        // be read keeps the win waiting rather than paying one the service never hears of.
        std::optional<std::vector<WinReports::Report>> reports;
        try {
            if (win.ticket) reports = WinReports::waiting();
            const float amount =
                DifficultyManager::multiplyIntFactoryByLevelRewarding(Coordinator().getRewardOn(win.symbol, win.level));
            // Without a connection the reward would be nought: the win waits for one.
            if (amount == 0.0f) throw engine::Error("no connection");
            Coordinator::creditReward(chain->symbol, amount);
            engine::Log::info("Credited +" + Coordinator::parseBasedOnDecimals(amount, chain->decimals) + " " +
                              chain->symbol + " for level " + std::to_string(win.level) +
                              ", won before the key arrived");
        } catch (const std::exception& e) {
            engine::Log::error("The reward of level " + std::to_string(win.level) + " still waits: " + e.what());
            left.push_back(std::move(win));
            continue;
        }
        if (reports) {
            WinReports::recordReport({*win.ticket, win.level}, std::move(*reports));
            reported = true;
        }
    }
    wins_.swap(left);
    engine::Prefs::save();
    if (reported) WinReports::sendWaiting();
}
