/*
 * Cuts a text into lines and each entry line into its key and text. parse() works on the views
 * splitLines() makes into the caller's buffer, which must outlive them, and returns strings of its
 * own.
 */
#include "game/ui/I18nParser.h"

namespace I18nParser {

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n') continue;
        std::size_t end = (i > start && text[i - 1] == '\r') ? i - 1 : i;
        lines.push_back(text.substr(start, end - start));
        start = i + 1;
    }
    // What follows the last LF is a line even when it is empty, so a text ending in LF yields one
    // empty line more.
    lines.push_back(text.substr(start));
    return lines;
}

std::vector<std::pair<std::string, std::string>> parse(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> entries;
    for (std::string_view line : splitLines(text)) {
        if (!line.empty() && line.front() == '#') continue;
        auto eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        std::string value;
        std::string_view raw = line.substr(eq + 1);
        value.reserve(raw.size());
        for (std::size_t i = 0; i < raw.size(); ++i) {
            // A backslash at the line's end, or before any character but n, stays as it is.
            if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == 'n') {
                value += '\n';
                ++i;
            } else {
                value += raw[i];
            }
        }
        entries.emplace_back(std::string(line.substr(0, eq)), std::move(value));
    }
    return entries;
}

}  // namespace I18nParser
