/*
 * Builds a share message for a won or lost level, captures the screen to a PNG file and hands both
 * to the system's share sheet. ClickShareButton composes the text at once and keeps it in
 * shareMessage, which the routine reads after its wait for the end of the frame. The text joins
 * translated pieces with the product name, the amount and a store link, and floatText writes the
 * amount with the current culture's signs.
 */
#include "game/ui/ShareButton.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "game/GameSettings.h"
#include "game/ui/I18n.h"
#include "platform/base/Error.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/render/Display.h"
#include "platform/render/Picture.h"
#include "platform/render/ScreenCapture.h"
#include "platform/services/ShareSheet.h"
#include "platform/text/Culture.h"

void ShareButton::ClickShareButton(bool hasWon, const std::optional<ChainAvalaible>& lastChain, float earnedMoney) {
    // Composed before the routine starts, so a missing network record throws here and no picture
    // is taken.
    shareMessage = composeMessage(hasWon, lastChain, earnedMoney);
    startRoutine(TakeScreenshotAndShare());
}

std::string ShareButton::composeMessage(bool hasWon, const std::optional<ChainAvalaible>& lastChain,
                                        float earnedMoney) {
    const I18n::Table& texts = I18n::Fields();
    // A lost level needs no network record, so this returns before the check for one.
    if (!hasWon) return texts["share_message_lost"] + " " + storeLink();
    if (!lastChain) throw engine::Error("no network record for the share message of a won level");
    const engine::Application& app = engine::Engine::current().application();
    // The amount and the unit name are joined without a space; any gap has to come from the unit
    // name itself.
    return texts["share_message_1"] + app.productName() + texts["share_message_2"] + " " + floatText(earnedMoney) +
           lastChain->unitName + texts["share_message_3"] + " " + storeLink();
}

std::string ShareButton::storeLink() {
    // Slashes at the end of the setting are cut off below, so the joined path does not get a
    // double one.
    std::string base = engine::Settings::global().get(game::setting::kStoreBase);
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/store/apps/details" + "?id=" + engine::Engine::current().application().packageId();
}

std::string ShareButton::sharePath() {
    return (std::filesystem::path(engine::Engine::current().application().temporaryCachePath()) / kFileName).string();
}

std::string ShareButton::floatText(float value) {
    // NaN and infinity are handled first, because the parsing below expects digits and an
    // exponent.
    if (std::isnan(value)) return "NaN";
    const auto& symbols = engine::text::Culture::current().symbols();
    if (std::isinf(value)) return value < 0 ? symbols.minus + "Infinity" : "Infinity";
    // The shortest digits that round-trip, as d.ddde[+-]x.
    char buf[64];
    // For example, 12.5 is written as "1.25e+01".
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    if (ec != std::errc()) return "0";
    std::string_view text(buf, static_cast<std::size_t>(end - buf));
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    const std::size_t e = text.find('e');
    std::string digits;
    // Drops the point and keeps the digits: "1.25" becomes "125", and the exponent alone then says
    // where the point goes.
    for (char c : text.substr(0, e)) {
        if (c != '.') digits += c;
    }
    // The copy gives atoi the terminating null that a string_view lacks; "+01" reads as 1.
    const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    // Returns before the sign is added, so negative zero also gives "0".
    if (digits == "0") return "0";

    std::string out = negative ? symbols.minus : "";
    // Exponents from -4 to 14 are written out in full, the rest in E notation with at least two
    // exponent digits: 1.5e-7 gives "1.5E-07" and 1e20 gives "1E+20", with the culture's decimal
    // sign.
    if (exponent < -4 || exponent >= 15) {
        out += digits.substr(0, 1);
        if (digits.size() > 1) out += symbols.decimal + digits.substr(1);
        const int magnitude = std::abs(exponent);
        out += std::string("E") + (exponent < 0 ? "-" : "+") + (magnitude < 10 ? "0" : "") + std::to_string(magnitude);
        return out;
    }
    if (exponent < 0) {
        // 0.05 has the digit 5 and exponent -2, so one zero goes between the decimal sign and the
        // digit.
        out += "0" + symbols.decimal + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
        return out;
    }
    const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
    // Whole numbers are padded with zeros: 1500 has the digits "15" and whole is 4, so two are
    // added.
    if (digits.size() <= whole) return out + digits + std::string(whole - digits.size(), '0');
    // 12.5 has the digits "125" and whole is 2, so the decimal sign goes after "12".
    return out + digits.substr(0, whole) + symbols.decimal + digits.substr(whole);
}

engine::Routine ShareButton::TakeScreenshotAndShare() {
    co_await engine::Wait::endOfFrame();
    const std::string path = sharePath();
    {
        // Released as soon as it is on disk; the file replaces the last share's.
        const engine::Picture picture = engine::ScreenCapture::captureScreen();
        // A failed write throws before the request is built, so the sheet is not opened for a file
        // that could not be saved.
        if (!picture.savePng(path)) throw engine::Error("cannot write the share picture " + path);
    }
    engine::ShareRequest request;
    request.addFile(path)
        .setSubject(engine::Engine::current().application().productName())
        .setText(shareMessage)
        .setCallback([](engine::ShareResult result, const std::string& targetApp) {
            // The callback captures nothing, so it does not depend on this object still being
            // there when the result arrives.
            engine::Log::info("Share result: " + std::string(engine::nameOf(result)) + ", selected app: " + targetApp);
        });
    request.share();
}
