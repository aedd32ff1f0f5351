/*
 * Keeps the one translation table of the process and decides which language fills it.
 * LoadLanguage() writes the English texts and then the chosen language's into the same table, and
 * sets the culture for numbers to match. Lookups go through Fields(), which loads the table if
 * there is none yet. ChooseLanguage() ties the steps together: it stores the choice, reloads from
 * it and has the labels refreshed, in that order. The device language takes a separate path
 * through the name table at the end and does not select the texts.
 */
#include "game/ui/I18n.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "game/GameSettings.h"
#include "game/records/PrefKeys.h"
#include "game/ui/I18nParser.h"
#include "game/ui/I18nTextTranslator.h"
#include "platform/base/Ascii.h"
#include "platform/base/Error.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/store/Prefs.h"
#include "platform/text/Culture.h"

namespace {

// Null means not loaded yet, which differs from loaded but empty: after a load without the English
// file the empty table stays, and lookups throw instead of reading the files again each time.
std::unique_ptr<I18n::Table>& table() {
    static std::unique_ptr<I18n::Table> t;
    return t;
}

// The text resource at path: registered with the engine's resources, or else the
// file of that name in the asset folder.
std::optional<std::string> loadText(const std::string& path) {
    engine::Engine* e = engine::Engine::currentOrNull();
    if (!e) return std::nullopt;
    if (auto text = e->resources().text(path)) return text;
    const std::string& folder = e->resources().assetFolder();
    if (folder.empty()) return std::nullopt;
    // Binary mode keeps the line ends as they are in the file; the parser tells CR LF from a lone
    // CR itself.
    std::ifstream in(folder + "/" + path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The culture numbers and dates follow for a chosen language: the device's own when
// it speaks that language (it knows the region: de_AT, pt_PT), else the language's.
std::string cultureFor(const std::string& code) {
    // For "DE", a device locale of "de_AT.UTF-8" is cut to "de", matches and is returned whole;
    // with "en_US" the result is plain "de". A locale without any of the cutting marks is compared
    // as it stands.
    std::string language;
    for (char c : code) language += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (language == "in") language = "id";  // our file's old code for Indonesian
    const std::string device = engine::text::Culture::environmentLocale();
    const std::string deviceLanguage = device.substr(0, device.find_first_of("_-.@"));
    return deviceLanguage == language ? device : language;
}

}  // namespace

// Throws rather than adding an empty entry. The reference is good only until the table is cleared
// or replaced, which a change of language does, so copy a text that has to last.
const std::string& I18n::Table::operator[](const std::string& key) const {
    auto it = texts_.find(key);
    if (it == texts_.end()) throw engine::Error("translation key not found: " + key);
    return it->second;
}

I18n::Table& I18n::Fields() {
    if (!table()) LoadLanguage();
    return *table();
}

// Puts a new table object in place, so a reference taken from Fields() earlier must not be used
// afterwards. LoadLanguage() instead refills the object that is there.
void I18n::setFields(Table t) { table() = std::make_unique<Table>(std::move(t)); }

void I18n::reset() { table().reset(); }

std::string I18n::withValue(const std::string& key, const std::string& value) { return withValues(key, {value}); }

std::string I18n::withValues(const std::string& key, const std::vector<std::string>& values) {
    const std::string text = Fields()[key];
    // One pass over the translation: a value is never read for marks, so a "{1}" in
    // a value stays as it is.
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        // A mark is exactly three characters with one digit, so "{10}" is plain text and at most
        // ten values can be placed. "{1} of {0}" with the values "3" and "5" gives "5 of 3".
        if (text[i] == '{' && i + 2 < text.size() && text[i + 2] == '}' && text[i + 1] >= '0' && text[i + 1] <= '9') {
            const auto n = static_cast<std::size_t>(text[i + 1] - '0');
            // A mark without a value falls through and is copied as it is: with two values, "{2}"
            // stays visible in the result.
            if (n < values.size()) {
                out += values[n];
                i += 3;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

namespace {

// Repeats are looked for within this one file only, so a translation replacing an English text
// gives no warning.
void fill(I18n::Table& fields, const std::string& text, const std::string& file) {
    std::vector<std::string> seen;
    for (auto& [key, value] : I18nParser::parse(text)) {
        if (std::find(seen.begin(), seen.end(), key) != seen.end())
            engine::Log::warning(file + ": the key \"" + key + "\" occurs again; the later text wins");
        // The copy must be taken before the next line moves the key into the table.
        seen.push_back(key);
        fields.set(std::move(key), std::move(value));
    }
}

// One to three capital letters: "DE" passes, while "de", "DE.txt" and "../" do not, so a code
// cannot lead the file path out of its folder.
bool isCode(const std::string& code) {
    if (code.empty() || code.size() > 3) return false;
    return std::all_of(code.begin(), code.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

}  // namespace

void I18n::LoadLanguage() {
    if (!table()) table() = std::make_unique<Table>();
    Table& fields = *table();
    fields.clear();
    auto text = loadText("I18n/EN");
    if (!text) text = loadText("I18n/en");
    if (!text) {
        engine::Log::error("The English translation file I18n/EN is missing: no texts can be shown");
        return;
    }
    // English has to go in first: the second fill overwrites the keys it has and leaves the others
    // in English.
    fill(fields, *text, "I18n/EN");
    const std::string code = ChosenLanguage();
    // Numbers are read and written as the language the player reads: a German player
    // types "0,5" even on an English device. With no choice the device's culture stays.
    if (code == "EN") engine::text::Culture::setCurrent(cultureFor(code));
    if (code.empty() || code == "EN") return;
    // Only a plain code names a file: the choice comes from the store or a setting.
    auto chosen = isCode(code) ? loadText("I18n/" + code) : std::nullopt;
    if (!chosen) {
        engine::Log::warning("no translation file for the language \"" + code + "\": showing English");
        return;
    }
    fill(fields, *chosen, "I18n/" + code);
    // Reached only when the language's texts are in, so numbers never follow a language whose file
    // was not found.
    engine::text::Culture::setCurrent(cultureFor(code));
}

std::string I18n::ChosenLanguage() {
    // The table may be asked for before a store is bound; the setting alone decides then.
    if (engine::Prefs::bound()) {
        std::string stored = engine::Prefs::getString(PrefKeys::kLanguage);
        if (!stored.empty()) return stored;
    }
    return engine::Settings::global().get(game::setting::kLanguage);
}

std::vector<std::string> I18n::AvailableLanguages() {
    std::vector<std::string> codes{"EN"};
    engine::Engine* e = engine::Engine::currentOrNull();
    if (!e || e->resources().assetFolder().empty()) return codes;
    std::error_code ec;
    // With the error code passed, a folder that cannot be opened gives an empty listing instead of
    // an exception, and only "EN" is returned.
    for (const auto& entry : std::filesystem::directory_iterator(e->resources().assetFolder() + "/I18n", ec)) {
        std::string name = entry.path().filename().string();
        if (isCode(name) && name != "EN") codes.push_back(name);
    }
    // Sorting starts at the second entry to keep "EN" in front.
    std::sort(codes.begin() + 1, codes.end());
    return codes;
}

// The code is checked before anything is written, so an unknown one throws with the stored choice,
// the table and the labels unchanged. "EN" and "" need no file check.
void I18n::ChooseLanguage(const std::string& code) {
    if (!code.empty() && code != "EN" && !(isCode(code) && loadText("I18n/" + code)))
        throw engine::Error("no translation file for the language \"" + code + "\"");
    if (code.empty()) {
        engine::Prefs::deleteKey(PrefKeys::kLanguage);
        // LoadLanguage() leaves the culture alone when no language is chosen, so without this line
        // the number format of the previous choice would stay.
        engine::text::Culture::setCurrent(engine::text::Culture::environmentLocale());
    } else {
        engine::Prefs::setString(PrefKeys::kLanguage, code);
    }
    engine::Prefs::save();
    // Reads the choice back through ChosenLanguage(), so it must follow the write to the store;
    // the labels come last because they read the rebuilt table.
    LoadLanguage();
    I18nTextTranslator::refreshAll();
}

// A device reporting "German" gives "de", whatever language the player chose for the texts.
std::string I18n::GetLanguage() {
    if (!table()) LoadLanguage();
    std::string code = Get2LetterISOCodeFromSystemLanguage();
    return engine::asciiLower(code);
}

std::string I18n::Get2LetterISOCodeFromSystemLanguage() {
    engine::Engine* e = engine::Engine::currentOrNull();
    // Without a running engine a temporary Application is asked, so the code is available before
    // the engine exists.
    std::string language = e ? e->application().systemLanguage() : engine::Application().systemLanguage();
    return codeForLanguage(language);
}

std::string I18n::codeForLanguage(std::string_view language) {
    struct Entry {
        std::string_view name;
        std::string_view code;
    };
    // The codes the game has always used; not all are ISO 639-1 (Hebrew "IW",
    // Indonesian "IN", Belarusian "BY", Serbo-Croatian "SH").
    static constexpr Entry kTable[] = {
        {"Afrikaans", "AF"},
        {"Arabic", "AR"},
        {"Basque", "EU"},
        {"Belarusian", "BY"},
        {"Bulgarian", "BG"},
        {"Catalan", "CA"},
        {"Chinese", "ZH"},
        {"Czech", "CS"},
        {"Danish", "DA"},
        {"Dutch", "NL"},
        {"English", "EN"},
        {"Estonian", "ET"},
        {"Faroese", "FO"},
        {"Finnish", "FI"},
        {"French", "FR"},
        {"German", "DE"},
        {"Greek", "EL"},
        {"Hebrew", "IW"},
        {"Hungarian", "HU"},
        {"Icelandic", "IS"},
        {"Indonesian", "IN"},
        {"Italian", "IT"},
        {"Japanese", "JA"},
        {"Korean", "KO"},
        {"Latvian", "LV"},
        {"Lithuanian", "LT"},
        {"Norwegian", "NO"},
        {"Polish", "PL"},
        {"Portuguese", "PT"},
        {"Romanian", "RO"},
        {"Russian", "RU"},
        {"Serbo-Croatian", "SH"},
        {"Slovak", "SK"},
        {"Slovenian", "SL"},
        {"Spanish", "ES"},
        {"Swedish", "SV"},
        {"Thai", "TH"},
        {"Turkish", "TR"},
        {"Ukrainian", "UK"},
        {"Vietnamese", "VI"},
        {"Chinese (simplified)", "ZH"},
        {"Chinese (traditional)", "ZH"},
        {"ChineseSimplified", "ZH"},
        {"ChineseTraditional", "ZH"},
        // Our platform names the two written forms of Norwegian apart.
        {"Norwegian Bokmål", "NO"},
        {"Norwegian Nynorsk", "NO"},
    };
    // The name must match exactly, capitals included: "Norwegian Nynorsk" gives "NO", but "german"
    // or an empty name falls through to "EN".
    for (const Entry& e : kTable) {
        if (e.name == language) return std::string(e.code);
    }
    return "EN";
}
