// Every translation file beside the English one says the same things: the same
// keys, each text keeping the blanks that glue it to a number or a name, its line
// breaks and its rich-text tags; and the game's font can draw every letter of it.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "game/ui/I18nParser.h"
#include "platform/ui/Fonts.h"

namespace fs = std::filesystem;

namespace {

const fs::path kI18n = fs::path(FZ_SOURCE_DIR) / "assets" / "I18n";

std::map<std::string, std::string> table(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::map<std::string, std::string> out;
    for (auto& [key, text] : I18nParser::parse(s.str())) out[key] = text;
    return out;
}

int count(const std::string& s, const std::string& what) {
    int n = 0;
    for (auto at = s.find(what); at != std::string::npos; at = s.find(what, at + what.size())) ++n;
    return n;
}

std::string tags(const std::string& s) {
    static const std::regex tag("</?[a-z]+(=[^>]*)?>");
    std::string out;
    for (std::sregex_iterator it(s.begin(), s.end(), tag), end; it != end; ++it) out += it->str();
    return out;
}

std::vector<fs::path> translations() {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(kI18n)) {
        if (entry.path().filename() != "EN") out.push_back(entry.path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Code points of a UTF-8 text (the files are checked to be UTF-8 by the parser's users).
std::vector<char32_t> codePoints(const std::string& s) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        char32_t cp = len == 1 ? c : c & (0x7f >> len);
        for (int k = 1; k < len && i + k < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
        out.push_back(cp);
        i += static_cast<std::size_t>(len);
    }
    return out;
}

}  // namespace

TEST(Translations, EachFileHasTheKeysOfEnglishAndKeepsWhatGluesItsTexts) {
    const auto english = table(kI18n / "EN");
    ASSERT_FALSE(english.empty());
    const auto files = translations();
    ASSERT_GE(files.size(), 8u);
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        const auto texts = table(file);
        for (const auto& [key, en] : english) {
            auto it = texts.find(key);
            if (it == texts.end()) {
                ADD_FAILURE() << "missing key " << key;
                continue;
            }
            const std::string& text = it->second;
            EXPECT_FALSE(text.find_first_not_of(' ') == std::string::npos) << key;
            // A blank that glues the text to a number or a name must stay; a language
            // may add one where its typography wants it ("LTC !").
            if (en.front() == ' ') {
                EXPECT_EQ(text.front(), ' ') << key << ": a leading blank";
            }
            if (en.back() == ' ') {
                EXPECT_EQ(text.back(), ' ') << key << ": a trailing blank";
            }
            EXPECT_EQ(count(en, "\n"), count(text, "\n")) << key << ": line breaks";
            EXPECT_EQ(tags(en), tags(text)) << key << ": rich-text tags";
        }
        for (const auto& [key, text] : texts) EXPECT_TRUE(english.count(key)) << "a key English lacks: " << key;
    }
}

TEST(Translations, TheGameFontDrawsEveryLetter) {
    ASSERT_EQ(TTF_Init(), 0);
    TTF_Font* font = engine::Fonts::get("DejaVuSans", engine::kFontBold, 32);
    ASSERT_NE(font, nullptr);
    for (const auto& file : translations()) {
        for (const auto& [key, text] : table(file)) {
            for (char32_t cp : codePoints(text)) {
                if (cp == '\n') continue;
                EXPECT_TRUE(TTF_GlyphIsProvided32(font, cp))
                    << file.filename().string() << " " << key << ": U+" << std::hex << static_cast<unsigned>(cp);
            }
        }
    }
    engine::Fonts::closeAll();
    TTF_Quit();
}
