/*
 * Shares the result of a level as a screenshot with a text. The click composes the message into
 * shareMessage and starts a routine, which captures the screen at the end of the frame, saves it
 * as a PNG and passes file, subject and text to the share sheet.
 */
#include "game/ui/ShareButton.h"

#include <filesystem>

#include "game/GameSettings.h"
#include "game/records/Coordinator.h"
#include "game/ui/I18n.h"
#include "platform/base/Error.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/render/Display.h"
#include "platform/render/Picture.h"
#include "platform/render/ScreenCapture.h"
#include "platform/services/ShareSheet.h"

void ShareButton::ClickShareButton(bool hasWon, const std::optional<ChainAvalaible>& lastChain, float earnedMoney) {
    // The message is composed before the routine starts, so a won level without a network record
    // throws here and no picture is taken.
    shareMessage = composeMessage(hasWon, lastChain, earnedMoney);
    startRoutine(TakeScreenshotAndShare());
}

std::string ShareButton::composeMessage(bool hasWon, const std::optional<ChainAvalaible>& lastChain,
                                        float earnedMoney) {
    const I18n::Table& texts = I18n::Fields();
    // A lost level returns before lastChain is looked at, so it may be empty in that case.
    if (!hasWon) return texts["share_message_lost"] + " " + storeLink();
    if (!lastChain) throw engine::Error("no network record for the share message of a won level");
    const engine::Application& app = engine::Engine::current().application();
    // The amount as the end panel showed it: plain decimals of the network, then the unit.
    return texts["share_message_1"] + app.productName() + texts["share_message_2"] + " " +
           Coordinator::parseBasedOnDecimals(earnedMoney, lastChain->decimals) + " " + lastChain->unitName +
           texts["share_message_3"] + " " + storeLink();
}

std::string ShareButton::storeLink() {
    // Trailing slashes are dropped because the path added below begins with one; a base ending in
    // "//" would otherwise give three in a row.
    std::string base = engine::Settings::global().get(game::setting::kStoreBase);
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/store/apps/details" + "?id=" + engine::Engine::current().application().packageId();
}

std::string ShareButton::sharePath() {
    return (std::filesystem::path(engine::Engine::current().application().temporaryCachePath()) / kFileName).string();
}

engine::Routine ShareButton::TakeScreenshotAndShare() {
    // The capture waits until the frame has been drawn, so the picture shows a finished screen.
    co_await engine::Wait::endOfFrame();
    const std::string path = sharePath();
    {
        // Released as soon as it is on disk; the file replaces the last share's.
        const engine::Picture picture = engine::ScreenCapture::captureScreen();
        // A failed save throws before the request is built, so the share sheet never opens with a
        // file that was not written.
        if (!picture.savePng(path)) throw engine::Error("cannot write the share picture " + path);
    }
    engine::ShareRequest request;
    request.addFile(path)
        .setSubject(engine::Engine::current().application().productName())
        .setText(shareMessage)
        .setCallback([](engine::ShareResult result, const std::string& targetApp) {
            engine::Log::info("Share result: " + std::string(engine::nameOf(result)) + ", selected app: " + targetApp);
        });
    request.share();
}
