// The translation file format: one "key=text" entry a line.
//   - Lines end at CR LF or at a lone LF; a lone CR is part of the line.
//   - A line is an entry when it holds "=" and does not begin with "#" (a comment).
//   - The key is everything before the first "=", the text everything after it;
//     neither is trimmed. "\n" (backslash, n) in the text is a line break.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace I18nParser {

std::vector<std::string_view> splitLines(std::string_view text);

// The entries of a file, in file order (a key may occur more than once here).
std::vector<std::pair<std::string, std::string>> parse(std::string_view text);

}  // namespace I18nParser
