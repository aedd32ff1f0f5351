// The options screen and the crypto panel as scenes: the network buttons and their
// colours, the two labels, the difficulty buttons, the time switch, and the ways in
// and out of both scenes.
#include "MapFixture.h"
#include "game/backend/MenuPanelCrypto.h"
#include "game/backend/StatsLoader.h"
#include "game/records/Coordinator.h"
#include "game/state/SceneIds.h"
#include "game/ui/InfoHandler.h"
#include "game/ui/InfoPopupUtil.h"
#include "game/ui/OptionsManager.h"
#include "platform/net/HttpClient.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/ui/Image.h"
#include "platform/ui/Toggle.h"

namespace maptest {
namespace {

// Sets three fields and leaves the rest of ChainAvalaible at its defaults. The decimals decide how
// many digits the "Amount" label shows after the point: 8 gives "0.00000000".
ChainAvalaible network(const std::string& symbol, const std::string& unit, int decimals) {
    ChainAvalaible c;
    c.symbol = symbol;
    c.unitName = unit;
    c.decimals = decimals;
    return c;
}

class OptionsTest : public MapFixture {
  public:
    void SetUp() override {
        MapFixture::SetUp();
        // Nothing answers there: the loader's own loads fail and the tests give it
        // its list.
        Coordinator::HOST = "http://127.0.0.1:1";
        // The client and the host are in place before the loader exists, and step() runs the
        // loader's first frame here, so a later offer() puts the list in after that frame.
        http = std::make_unique<engine::HttpClient>(&e());
        loader = &e().createObject("StatsLoader").addComponent<StatsLoader>();
        step();
    }
    void TearDown() override {
        // The order matters: the client was built on a pointer to the engine, so the engine shuts
        // down while the client still lives, and the client goes before the base fixture tears
        // down the rest.
        engine_->shutdown();
        http.reset();
        // HOST is static and outlives the fixture; left set, it would reach the next test.
        Coordinator::HOST.clear();
        MapFixture::TearDown();
    }
    void offer(std::vector<ChainAvalaible> chains) { loader->avaibleChains = std::move(chains); }
    // Scene 3 is the options screen. Two frames let its components start and build the network
    // buttons, so the tests call offer() before this. The returned manager belongs to the scene
    // just loaded; a second call loads the scene afresh.
    OptionsManager& openOptions() {
        e().loadSceneNow(3);
        step(2);
        return *e().findObjectOfType<OptionsManager>();
    }
    std::string label(const std::string& name) {
        auto* o = obj(name);
        return o ? o->getComponent<engine::Text>()->text() : "<none>";
    }
    // The face of each network button, by symbol, in grid order.
    std::vector<std::pair<std::string, std::string>> faces(OptionsManager& m) {
        std::vector<std::pair<std::string, std::string>> out;
        for (engine::SceneObject* item : m.containerListItems->children()) {
            // A rebuild marks the old buttons for destruction, and they can still be among the
            // children until the engine removes them. Counting them would show networks twice.
            if (item->destroyPending()) continue;
            out.emplace_back(item->getComponent<OptionsManager::ChainButton>()->chain.symbol,
                             item->getComponent<engine::Image>()->sprite()->name());
        }
        return out;
    }
    std::string faceOf(const std::string& difficulty) {
        return obj(difficulty)->getComponent<engine::Image>()->sprite()->name();
    }

    std::unique_ptr<engine::HttpClient> http;
    // Owned by the engine's object, not by the fixture.
    StatsLoader* loader = nullptr;
};

constexpr const char* kBlue = "Btn_OtherButton_Hexagon01_Blue";
constexpr const char* kRed = "Btn_OtherButton_Hexagon01_Red";

// With nothing stored, "LTC" is taken although "ETH" comes first in the list, and the choice is
// written to the store as well as shown.
TEST_F(OptionsTest, AFirstRunPicksTheDefaultNetworkWhenItIsOffered) {
    offer({network("ETH", "Ether", 9), network("LTC", "Litecoin", 8)});
    OptionsManager& m = openOptions();
    EXPECT_EQ(engine::Prefs::getString("SELECTED_CHAIN"), "LTC");
    EXPECT_EQ(label("SelectedCoin"), "Litecoin (LTC)");
    EXPECT_EQ(label("Amount"), "0.00000000 Litecoin");
    EXPECT_EQ(faces(m), (std::vector<std::pair<std::string, std::string>>{{"ETH", kBlue}, {"LTC", kRed}}));
    // The logo's path uses the symbol in lower case: "ETH" gives "CryptoLogo/eth".
    auto* icon = m.containerListItems->children()[0]->findChild("Icon")->getComponent<engine::Image>();
    EXPECT_EQ(icon->sprite(), e().resources().get<engine::Sprite>("CryptoLogo/eth"));
}

TEST_F(OptionsTest, AUnitNamedAsItsSymbolIsSaidOnce) {
    offer({network("LTC", "LTC", 8)});
    openOptions();
    EXPECT_EQ(label("SelectedCoin"), "LTC");
    EXPECT_EQ(label("Amount"), "0.00000000 LTC");
}

// The first network offered does not step in for the default: no choice is stored, and "-" is the
// text the labels already had.
TEST_F(OptionsTest, WithoutTheDefaultNetworkEveryButtonIsBlueAndTheLabelsKeepTheirTexts) {
    offer({network("ETH", "Ether", 9), network("BTC", "Bitcoin", 8)});
    OptionsManager& m = openOptions();
    EXPECT_FALSE(engine::Prefs::hasKey("SELECTED_CHAIN"));
    EXPECT_EQ(label("SelectedCoin"), "-");
    EXPECT_EQ(label("Amount"), "-");
    EXPECT_EQ(faces(m), (std::vector<std::pair<std::string, std::string>>{{"ETH", kBlue}, {"BTC", kBlue}}));
}

TEST_F(OptionsTest, ChoosingANetworkStoresItFillsTheLabelsAndTurnsOnlyItsButtonRed) {
    offer({network("LTC", "Litecoin", 8), network("ETH", "Ether", 9), network("DOGE", "Doge", 8)});
    engine::Prefs::setString("SELECTED_CHAIN", "LTC");
    // A balance a float would show wrongly: every stored digit is shown.
    Coordinator::setCryptoAmount("ETH", engine::text::Decimal::parse("12345678.123456789"));
    OptionsManager& m = openOptions();
    // Child 1 is "ETH", since the buttons keep the order of the offered list.
    m.containerListItems->children()[1]->getComponent<engine::Button>()->press();
    step();
    EXPECT_EQ(engine::Prefs::getString("SELECTED_CHAIN"), "ETH");
    EXPECT_EQ(label("SelectedCoin"), "Ether (ETH)");
    EXPECT_EQ(label("Amount"), "12345678.123456789 Ether");
    EXPECT_EQ(faces(m),
              (std::vector<std::pair<std::string, std::string>>{{"LTC", kBlue}, {"ETH", kRed}, {"DOGE", kBlue}}));
    // Choosing it again rebuilds the same list.
    m.containerListItems->children()[1]->getComponent<engine::Button>()->press();
    step();
    EXPECT_EQ(faces(m).size(), 3u);
    // Unlike faces(), this counts children waiting for destruction too, so it proves that the old
    // buttons are really gone after one frame.
    EXPECT_EQ(m.containerListItems->children().size(), 3u);
}

TEST_F(OptionsTest, TheDifficultyButtonsAndTheTimeSwitchFollowTheStore) {
    OptionsManager& m = openOptions();
    // Never set: "MEDIUM" is shown chosen; no list needed for either.
    EXPECT_EQ(faceOf("MEDIUM"), "panelnormalselected");
    EXPECT_EQ(faceOf("EASY"), "panel_normal");
    EXPECT_EQ(faceOf("HARD"), "panel_normal");
    EXPECT_EQ(obj("HARD")->tag(), "DifficultyLevels");
    // No frame is stepped between the press and the checks: the store and both faces change within
    // the press itself.
    button("HARD")->press();
    EXPECT_EQ(engine::Prefs::getString("DIFFICULTY"), "HARD");
    EXPECT_EQ(faceOf("HARD"), "panelnormalselected");
    EXPECT_EQ(faceOf("MEDIUM"), "panel_normal");

    // "TIME_DISABLED" absent: off. A press stores 1, the next 0.
    EXPECT_FALSE(m.toggleOption->isOn());
    // Opening the screen reads the switch without writing its key.
    EXPECT_FALSE(engine::Prefs::hasKey("TIME_DISABLED"));
    m.toggleOption->setIsOn(true);
    EXPECT_EQ(engine::Prefs::getInt("TIME_DISABLED"), 1);
    m.toggleOption->setIsOn(false);
    EXPECT_EQ(engine::Prefs::getInt("TIME_DISABLED"), 0);
    engine::Prefs::setInt("TIME_DISABLED", 1);
    // The store is changed behind the switch's back and the scene opened again, which shows that
    // the switch takes its state from the store on opening. Don't use m after this line.
    EXPECT_TRUE(openOptions().toggleOption->isOn());
}

TEST_F(OptionsTest, TheMenuLeadsToTheCryptoPanelAndBackKeysLeadBack) {
    openMap();
    ASSERT_TRUE(obj("Crypto") && obj("Crypto")->activeSelf());
    button("Crypto")->press();
    step(2);
    EXPECT_EQ(e().activeSceneName(), "Crypto");
    ASSERT_NE(e().findObjectOfType<MenuPanelCrypto>(), nullptr);

    button("Withdraw")->press();
    step(2);
    EXPECT_EQ(e().activeSceneIndex(), 5);
    // Loaded directly, so that the way through "Options" starts from the panel whatever scene 5
    // does on back.
    e().loadSceneNow("Crypto");
    step();
    button("Options")->press();
    step(2);
    EXPECT_EQ(e().activeSceneIndex(), 3);
    pressBack();
    step();
    EXPECT_EQ(e().activeSceneName(), "Crypto");
    pressBack();
    step();
    EXPECT_EQ(e().activeSceneIndex(), 1);

    // The round back buttons go the same ways.
    e().loadSceneNow("Options");
    step();
    button("BackButton")->press();
    step(2);
    EXPECT_EQ(e().activeSceneName(), "Crypto");
    button("BackButton")->press();
    step(2);
    EXPECT_EQ(e().activeSceneName(), "Map");
}

TEST_F(OptionsTest, TheCryptoPanelTellsWhyNoPageOpenedInItsPopUp) {
    // The pop-up helper keeps static state, so it is reset before the test and again at its end;
    // otherwise a pop-up from one test could affect another.
    InfoPopupUtil::resetForTests();
    e().loadSceneNow(SceneIds::kCrypto.name);
    step(2);
    button("WebWithdraw")->press();  // no network list: nothing can be sent
    wait(1.0f);
    auto* handler = e().findObjectOfType<InfoHandler>();
    ASSERT_NE(handler, nullptr);
    // Compared with the table's entry rather than a literal, so rewording the translation doesn't
    // break the test.
    EXPECT_EQ(handler->m_Text->text(), I18n::Fields()["web_withdraw_no_network"]);
    InfoPopupUtil::resetForTests();
}

}  // namespace
}  // namespace maptest
