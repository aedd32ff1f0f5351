/*
 * Checks how translation files are parsed, which language and number format are chosen, and how
 * texts reach labels. The table is static: the first Fields() loads it from the engine's resources
 * and keeps it until a reset or a new load, so tests add their resources before they first read a
 * text. The fixtures therefore reset it on both sides of a test. A language choice passes from the
 * store or the settings through the loader to the table, the current culture and the live labels.
 * Tests that change the environment, the settings or the culture put them back themselves.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "game/GameSettings.h"
#include "game/ui/I18n.h"
#include "game/ui/I18nParser.h"
#include "game/ui/I18nTextTranslator.h"
#include "platform/base/Error.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/store/MemoryPreferenceStore.h"
#include "platform/store/Prefs.h"
#include "platform/text/Culture.h"

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// The cases fix these rules: the first "=" splits a line, blanks around key and value stay, "#"
// starts a comment only in the first column, and a line without "=" is dropped. Backslash followed
// by n becomes a line break even after another backslash, while other backslashes stay. Lines end
// at "\n", and one "\r" directly before it is removed; a "\r" elsewhere belongs to the value.
TEST(I18nParser, FileFormat) {
    struct Case {
        std::string file;
        Entries entries;
    };
    const Case cases[] = {
        {"a=b=c", {{"a", "b=c"}}},
        {" a = b ", {{" a ", " b "}}},
        {"#x=y", {}},
        {"x#=y", {{"x#", "y"}}},
        {"=empty key", {{"", "empty key"}}},
        {"no equals sign\n\n  # not a comment=yes", {{"  # not a comment", "yes"}}},
        {"t=Line 1\\nLine 2", {{"t", "Line 1\nLine 2"}}},
        {"t=back\\slash \\t \\\\n", {{"t", "back\\slash \\t \\\n"}}},
        {"a=1\r\nb=2\r\n", {{"a", "1"}, {"b", "2"}}},
        {"a=1\nb=2\n", {{"a", "1"}, {"b", "2"}}},
        {"a=1\rb=2\r", {{"a", "1\rb=2\r"}}},
        {"a=1\r\r\nb=2", {{"a", "1\r"}, {"b", "2"}}},
        {"", {}},
    };
    // Entries are compared as a list, so their order in the file counts too.
    for (const Case& c : cases) EXPECT_EQ(I18nParser::parse(c.file), c.entries) << c.file;
}

class I18nTest : public ::testing::Test {
  protected:
    void SetUp() override {
        I18n::reset();
        engine::Log::clear();
    }
    void TearDown() override {
        I18n::reset();
        // The writers are registered in static state as well, and one left behind would also run
        // in later tests.
        I18nTextTranslator::clearLabelWriters();
    }
    engine::Engine engine;
};

TEST_F(I18nTest, LoadsTheEnglishResourceOnFirstUse) {
    // The "\r" at the line's end goes, but the blank before it must stay because a number follows
    // this text.
    engine.resources().addText("I18n/EN", "score=Score: \r\nlevel=Level\r\n");
    engine.resources().addText("I18n/en", "score=lower-case file");
    EXPECT_EQ(I18n::Fields()["score"], "Score: ");
    // Two entries, and "score" from the upper-case file: the lower-case file isn't read once the
    // other is found.
    EXPECT_EQ(I18n::Fields().size(), 2u);
    EXPECT_THROW(I18n::Fields()["missing"], engine::Error);
}

TEST_F(I18nTest, FallsBackToTheLowerCaseFileAndThenToAnEmptyTable) {
    engine.resources().addText("I18n/en", "score=from en");
    EXPECT_EQ(I18n::Fields()["score"], "from en");
    // Without the reset the table loaded above would simply be returned again.
    I18n::reset();
    // This second engine becomes the one whose resources are searched, although the first still
    // lives and holds "I18n/en".
    engine::Engine bare;  // no translation resource at all
    EXPECT_TRUE(I18n::Fields().empty());
    EXPECT_TRUE(engine::Log::contains("ERROR The English translation file I18n/EN is missing"));
}

TEST_F(I18nTest, TheLanguageCodeComesFromTheSystemLanguage) {
    struct Case {
        const char* lang;
        const char* code;
    };
    // Hebrew and Indonesian give the older codes "iw" and "in". Hindi, the "C" locale, an empty
    // value and an unknown language all give "en".
    const Case cases[] = {{"es_ES.UTF-8", "es"}, {"he_IL.UTF-8", "iw"}, {"id_ID", "in"}, {"en_GB", "en"},
                          {"hi_IN", "en"},       {"C", "en"},           {"", "en"},      {"xx_YY", "en"}};
    const char* savedAll = std::getenv("LC_ALL");
    const char* savedMessages = std::getenv("LC_MESSAGES");
    const char* savedLang = std::getenv("LANG");
    // Copied because the pointers from getenv may no longer hold after the variables are changed.
    // Later the pointers serve merely to tell whether a variable was set.
    std::string all = savedAll ? savedAll : "", messages = savedMessages ? savedMessages : "",
                lang = savedLang ? savedLang : "";
    // LC_ALL and LC_MESSAGES take precedence over LANG, so they have to be absent for the cases to
    // count.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    engine.resources().addText("I18n/EN", "score=Score: ");
    for (const Case& c : cases) {
        setenv("LANG", c.lang, 1);
        // The environment is read at each call; no reset is needed between cases.
        EXPECT_EQ(I18n::GetLanguage(), c.code) << c.lang;
        EXPECT_EQ(I18n::Fields()["score"], "Score: ") << "the table stays English";
    }
    savedAll ? setenv("LC_ALL", all.c_str(), 1) : unsetenv("LC_ALL");
    savedMessages ? setenv("LC_MESSAGES", messages.c_str(), 1) : unsetenv("LC_MESSAGES");
    savedLang ? setenv("LANG", lang.c_str(), 1) : unsetenv("LANG");
    // This lookup gives upper-case codes and is exact about case: "spanish" isn't recognised and
    // falls back to "EN".
    EXPECT_EQ(I18n::codeForLanguage("Chinese (traditional)"), "ZH");
    EXPECT_EQ(I18n::codeForLanguage("Serbo-Croatian"), "SH");
    EXPECT_EQ(I18n::codeForLanguage("Belarusian"), "BY");
    EXPECT_EQ(I18n::codeForLanguage("spanish"), "EN");
}

// Holds a text without the real UI component. The starting value shows whether a writer has
// touched it.
struct FakeLabel : engine::Component {
    std::string text = "scene text";
};

TEST_F(I18nTest, TranslatorSetsItsLabelsOnceAndKeepsThemOnAMissingKey) {
    engine.resources().addText("I18n/EN", "play=Play");
    // A writer returns whether the object had a label it could set; false is the answer for the
    // object named "bare" below.
    I18nTextTranslator::registerLabelWriter([](engine::SceneObject& o, const std::string& t) {
        auto* label = o.getComponent<FakeLabel>();
        if (label) label->text = t;
        return label != nullptr;
    });
    // The id serves as both object name and TextId. The returned label is owned by the engine, so
    // the reference stays good while its object lives.
    auto make = [&](const char* id) -> FakeLabel& {
        auto& o = engine.createObject(id);
        auto& label = o.addComponent<FakeLabel>();
        o.addComponent<I18nTextTranslator>().TextId = id;
        return label;
    };
    FakeLabel& play = make("play");
    FakeLabel& iso = make("ISOCode");
    FakeLabel& missing = make("no_such_key");
    engine.createObject("bare").addComponent<I18nTextTranslator>().TextId = "play";  // no label: nothing to do
    engine.step(1.0f / 60);
    EXPECT_EQ(play.text, "Play");
    // "ISOCode" has no entry in this table, yet its label receives a two-letter code: the
    // translator treats that id specially.
    EXPECT_EQ(iso.text.size(), 2u);
    EXPECT_EQ(missing.text, "scene text");
    EXPECT_TRUE(engine::Log::contains("ERROR translation key not found: no_such_key"));
    // A change made directly in the table followed by a frame leaves the label alone, so
    // translators don't write their texts each frame.
    I18n::Fields().set("play", "changed");
    engine.step(1.0f / 60);
    EXPECT_EQ(play.text, "Play");
}

class ChosenLanguage : public I18nTest {
  protected:
    void SetUp() override {
        I18nTest::SetUp();
        // The settings are global to the process, so the whole object is copied here and put back
        // in TearDown().
        saved = engine::Settings::global();
        // An empty setting means no language, so a value configured on the machine can't influence
        // the tests.
        engine::Settings::global().set(game::setting::kLanguage, "");
        // The files have gaps on purpose: German lacks "back" and Russian has just "play", which
        // makes the fallback to English visible.
        engine.resources().addText("I18n/EN", "play=Play\nback=Back\nscore=Score: ");
        engine.resources().addText("I18n/DE", "play=Spielen\nscore=Punkte: ");
        engine.resources().addText("I18n/RU", "play=Играть");
    }
    void TearDown() override {
        engine::Settings::global() = saved;
        I18nTest::TearDown();
    }
    engine::Settings saved;
    // Declared before the binding, so the store is still there when the binding is undone.
    engine::MemoryPreferenceStore store;
    engine::Prefs::Binding storeBinding{&store};
};

TEST_F(ChosenLanguage, NoChoiceIsEnglishAndAChoiceLoadsItsFileOverEnglishAndSurvivesARestart) {
    EXPECT_EQ(I18n::Fields()["play"], "Play");
    I18n::ChooseLanguage("DE");
    EXPECT_EQ(I18n::Fields()["play"], "Spielen");
    EXPECT_EQ(I18n::Fields()["back"], "Back") << "a key the file lacks stays English";
    // The table goes but the store stays, so the language found afterwards must come from the
    // store.
    I18n::reset();  // as a new process would start with the same store
    EXPECT_EQ(I18n::ChosenLanguage(), "DE");
    EXPECT_EQ(I18n::Fields()["score"], "Punkte: ");
    I18n::ChooseLanguage("EN");
    EXPECT_EQ(I18n::Fields()["play"], "Play");
    // Neither a code without a file nor one with a path in it is accepted. Both throw before the
    // choice is stored, which is why "EN" is still chosen afterwards.
    EXPECT_THROW(I18n::ChooseLanguage("XX"), engine::Error);
    EXPECT_THROW(I18n::ChooseLanguage("../EN"), engine::Error);
    EXPECT_EQ(I18n::ChosenLanguage(), "EN") << "a refused choice changes nothing";
}

TEST_F(ChosenLanguage, TheSettingChoosesWhenThePlayerHasNotAndAMissingFileShowsEnglish) {
    engine::Settings::global().set(game::setting::kLanguage, "RU");
    EXPECT_EQ(I18n::Fields()["play"], "Играть");
    I18n::ChooseLanguage("DE");
    EXPECT_EQ(I18n::Fields()["play"], "Spielen") << "the player's choice wins over the setting";
    // Written straight to the store because ChooseLanguage() would refuse it; LoadLanguage() then
    // reads the store again.
    store.setString("LANGUAGE", "FR");  // a file this build does not ship
    I18n::LoadLanguage();
    // English, not Russian: a stored choice without a file doesn't hand over to the setting, which
    // still says "RU".
    EXPECT_EQ(I18n::Fields()["play"], "Play");
    EXPECT_TRUE(engine::Log::contains("no translation file for the language \"FR\""));
}

TEST_F(ChosenLanguage, NumbersFollowTheChosenLanguageElseTheDevice) {
    const char* savedLocale = std::getenv("LC_ALL");
    const std::string keep = savedLocale ? savedLocale : "";
    // The device's language is fixed to American English, and the culture is set from it before
    // the first choice, so the results don't depend on the machine.
    setenv("LC_ALL", "en_US.UTF-8", 1);
    engine::text::Culture::setCurrent(engine::text::Culture::environmentLocale());
    I18n::ChooseLanguage("DE");
    EXPECT_EQ(engine::text::Culture::current().symbols().decimal, ",");
    // With German chosen the comma is the decimal sign, so "0,5" is read as one half.
    EXPECT_EQ(engine::text::Culture::current().parseDecimal("0,5").toString(), "0.5");
    I18n::ChooseLanguage("EN");
    // The full name tells the cases apart: a culture built from the code "EN" alone would carry no
    // region.
    EXPECT_EQ(engine::text::Culture::current().name(), "en-US") << "the device speaks English: its region stays";
    I18n::ChooseLanguage("DE");
    // An empty code withdraws the choice and, unlike an unknown one, is accepted.
    I18n::ChooseLanguage("");
    EXPECT_EQ(engine::text::Culture::current().name(), "en-US") << "no choice: the device's culture";
    store.setString("LANGUAGE", "FR");  // no file: English texts, so English numbers too
    I18n::LoadLanguage();
    EXPECT_EQ(engine::text::Culture::current().symbols().decimal, ".");
    if (savedLocale) {
        setenv("LC_ALL", keep.c_str(), 1);
    } else {
        unsetenv("LC_ALL");
    }
    // The culture is static too; left as it is, it would change how later tests read and write
    // numbers.
    engine::text::Culture::setCurrent("");
}

TEST_F(ChosenLanguage, AChangeReachesEveryLiveLabelAtOnce) {
    I18nTextTranslator::registerLabelWriter([](engine::SceneObject& o, const std::string& t) {
        auto* label = o.getComponent<FakeLabel>();
        if (label) label->text = t;
        return label != nullptr;
    });
    auto& o = engine.createObject("play");
    FakeLabel& label = o.addComponent<FakeLabel>();
    o.addComponent<I18nTextTranslator>().TextId = "play";
    // Its translator has already run once when the object is destroyed, so the change of language
    // has to pass it by.
    auto& gone = engine.createObject("gone");
    gone.addComponent<FakeLabel>();
    gone.addComponent<I18nTextTranslator>().TextId = "back";
    engine.step(1.0f / 60);
    EXPECT_EQ(label.text, "Play");
    engine.destroy(gone);
    // This frame completes the destruction before the language changes.
    engine.step(1.0f / 60);
    I18n::ChooseLanguage("RU");
    // No frame is stepped after the choice: ChooseLanguage() itself writes the new texts into the
    // live labels.
    EXPECT_EQ(label.text, "Играть");
}

// Each "{n}" takes its value wherever the language puts it; a mark without a value
// stays, and a value is never read for marks of its own.
TEST_F(I18nTest, ValuesGoWhereTheTranslationPutsThem) {
    engine.resources().addText("I18n/EN", "line={1} sur {0} : {2}{3}\nnone=plain {x}\n");
    // {1} takes "b{2}", and the "{2}" inside that value stays as text, while the line's own {2}
    // becomes "c". There is no fourth value, so {3} remains.
    EXPECT_EQ(I18n::withValues("line", {"a", "b{2}", "c"}), "b{2} sur a : c{3}");
    // "{x}" holds no number and counts as ordinary text.
    EXPECT_EQ(I18n::withValue("none", "v"), "plain {x}");
}

TEST_F(I18nTest, TheGamesFileHoldsEveryKeyTheCodeLooksUp) {
    // The real English file, opened in binary so that its line ends reach the parser unchanged.
    std::ifstream in(std::string(FZ_SOURCE_DIR) + "/assets/I18n/EN", std::ios::binary);
    ASSERT_TRUE(in);
    std::stringstream s;
    s << in.rdbuf();
    engine.resources().addText("I18n/EN", s.str());
    // Kept by hand: a key that the code begins to look up has to be added here, since looking up
    // an absent key throws at run time.
    const char* keys[] = {"score",
                          "target",
                          "level",
                          "completed",
                          "failed",
                          "you_dont_have_enough",
                          "current_coins",
                          "min_withdraw",
                          "not_correct_email",
                          "less_than_minimum",
                          "not_correct_gwei",
                          "not_correct_form",
                          "some_error_happened",
                          "successful_request",
                          "pending",
                          "process_soon",
                          "denied",
                          "check_mail",
                          "withdraw_request_id",
                          "share_message_1",
                          "share_message_2",
                          "share_message_3",
                          "share_message_lost",
                          "rate_title",
                          "yes_button",
                          "no_button",
                          "later_button",
                          "sendButton",
                          "not_now_button",
                          "never_button",
                          "leaderboard",
                          "leaderboard_rank",
                          "leaderboard_player",
                          "leaderboard_you",
                          "leaderboard_offline",
                          "pause",
                          "resume",
                          "to_map",
                          "world_map",
                          "collect_candies",
                          "leaderboard_empty",
                          "leaderboard_not_ranked",
                          "leaderboard_name_placeholder",
                          "leaderboard_save",
                          "leaderboard_name_refused"};
    for (const char* k : keys) {
        // Ends the test at the first absent key, because the next line would throw on it.
        ASSERT_TRUE(I18n::Fields().contains(k)) << k;
        EXPECT_FALSE(I18n::Fields()[k].empty()) << k;
    }
    // Texts that a number or a name follows directly end in a blank.
    for (const char* k : {"score", "min_withdraw", "less_than_minimum", "some_error_happened", "share_message_1"}) {
        // The parser keeps blanks at the end of a line, so an editor that strips them from the
        // file would join the text to the number and fail here.
        EXPECT_EQ(I18n::Fields()[k].back(), ' ') << k;
    }
    // The title must span at least two lines; the file writes the break as a backslash and n.
    EXPECT_NE(I18n::Fields()["rate_title"].find('\n'), std::string::npos);
}

}  // namespace
