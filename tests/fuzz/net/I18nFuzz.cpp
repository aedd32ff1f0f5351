// Fuzz target for the translation file parser: any bytes give entries whose keys
// hold no "=" and no line break, and never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/ui/I18nParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const auto& [key, value] : I18nParser::parse(text)) {
        if (key.find('=') != std::string::npos || key.find('\n') != std::string::npos) std::abort();
        if (!key.empty() && key.front() == '#') std::abort();
        if (value.size() > text.size()) std::abort();
    }
    return 0;
}
