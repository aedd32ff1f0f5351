/*
 * Runs the CryptoWallet and CoinsWallet displays in an Engine, with the WalletUi hooks replaced by
 * recorders that file each text and sprite under its object's name. A test builds a display with
 * its parts, fills the network list and Prefs, then calls step, after which the maps hold what was
 * shown. Amounts wait for the network list. ChainLogo's paths and its missing sprite are checked
 * without a display.
 */
#include <algorithm>
#include <map>

#include "RecordsFixture.h"
#include "game/records/ChainLogo.h"
#include "game/records/CoinsWallet.h"
#include "game/records/Coordinator.h"
#include "game/records/CryptoWallet.h"
#include "game/records/PlayerPrefsControll.h"
#include "platform/core/Engine.h"

using engine::Prefs;
using engine::text::Decimal;

namespace {

class Wallets : public RecordsFixture {
  protected:
    void SetUp() override {
        RecordsFixture::SetUp();
        // The hooks capture this fixture, so they must not outlive it; the base TearDown sets them
        // back to null.
        WalletUi::setText = [this](engine::SceneObject& o, const std::string& t) { texts[o.name()] = t; };
        WalletUi::setSprite = [this](engine::SceneObject& o, const std::string& p) { sprites[o.name()] = p; };
        WalletUi::translate = [](const std::string& key) { return "[" + key + "]"; };
    }
    // A display's object with its parts under it, as the scenes build it.
    engine::SceneObject& display(const char* name, std::initializer_list<const char*> parts) {
        auto& o = e.createObject(name);
        for (const char* part : parts) e.createObject(part, &o);
        return o;
    }
    engine::Engine e;
    std::map<std::string, std::string> texts, sprites;
};

}  // namespace

TEST_F(Wallets, CryptoWalletShowsEveryStoredDigitAndTheLogo) {
    auto& wallet = display("wallet", {CryptoWallet::kIcon, CryptoWallet::kValue}).addComponent<CryptoWallet>();
    e.step(1.0f / 60);
    EXPECT_TRUE(texts.empty());  // no network list yet: nothing changes

    directory.chains = {chain("LTC", 8, 100.0f)};
    Prefs::setString("SELECTED_CHAIN", "LTC");
    Coordinator::setCryptoAmount("LTC", Decimal::parse("0.5"));
    e.step(1.0f / 60);
    // The amount is padded to the network's 8 decimals, so 0.5 becomes 0.50000000; the decimal
    // sign follows the culture, a comma under de_DE.
    EXPECT_EQ(texts["Text_Value_Amount"], "0.50000000 LTC");
    EXPECT_EQ(sprites["Icon_Amount"], "QuelloryResources/ltc");
    EXPECT_EQ(wallet.shownText(), "0.50000000 LTC");

    engine::text::Culture::setCurrent("de_DE");
    Coordinator::setCryptoAmount("LTC", Decimal::parse("12.25"));
    e.step(1.0f / 60);
    EXPECT_EQ(texts["Text_Value_Amount"], "12,25000000 LTC");

    Prefs::setString("LTC_AMOUNT", "broken");
    e.step(1.0f / 60);  // the error ends the step; the display stays as it was
    EXPECT_EQ(texts["Text_Value_Amount"], "12,25000000 LTC");
    EXPECT_TRUE(engine::Log::contains("ERROR "));
}

TEST_F(Wallets, CoinsWalletShowsGoldOnceTheListHasArrived) {
    PlayerPrefsControll::SaveGold(42);
    auto& wallet = display("coins", {CoinsWallet::kCaption, CoinsWallet::kValue}).addComponent<CoinsWallet>();
    e.step(1.0f / 60);
    EXPECT_EQ(texts["Text_Stat_Amount_Gold"], "[current_coins]");
    // count is used because operator[] would insert an empty entry. The caption needs no network
    // list, the value does.
    EXPECT_EQ(texts.count("Text_Value_Amount_Gold"), 0u);

    directory.chains = {chain("LTC", 8, 100.0f)};
    e.step(1.0f / 60);
    EXPECT_EQ(texts["Text_Value_Amount_Gold"], "42");
    EXPECT_EQ(wallet.shownGold(), "42");
}

TEST_F(Wallets, ADisplayFindsItsPartsUnderItselfOnly) {
    // List and selection are in place, so empty texts can only come from the missing parts.
    directory.chains = {chain("LTC", 8, 100.0f)};
    Prefs::setString("SELECTED_CHAIN", "LTC");
    // Parts of the same name elsewhere in the scene are another display's.
    display("elsewhere", {CryptoWallet::kIcon, CryptoWallet::kValue});
    e.createObject("bare").addComponent<CryptoWallet>();
    e.step(1.0f / 60);
    EXPECT_TRUE(texts.empty());
    EXPECT_TRUE(engine::Log::contains("no \"Icon_Amount\" under bare"));
}

TEST_F(Wallets, ANetworkLogoIsFoundByItsSymbolAndAMissingOneIsToldOnce) {
    EXPECT_EQ(ChainLogo::path("DOGE"), "CryptoLogo/doge");
    EXPECT_EQ(ChainLogo::walletPath("Ltc"), "QuelloryResources/ltc");
    // Cleared so that the count below covers just these three lookups: each returns null, but only
    // one writes a line.
    engine::Log::clear();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ChainLogo::sprite(e, ChainLogo::path("NOPE")), nullptr);
    const auto lines = engine::Log::lines();
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [](const std::string& l) { return l.find("no network logo at CryptoLogo/nope") != l.npos; }),
        1);
}
