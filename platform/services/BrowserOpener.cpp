/*
 * Gives each outcome fixed lower-case wording; a value outside the enumeration also reads
 * "failed".
 */
#include "platform/services/BrowserOpener.h"

namespace engine {

std::string_view nameOf(OpenResult result) {
    switch (result) {
        case OpenResult::kOpened:
            return "opened";
        case OpenResult::kNotWebAddress:
            return "not a web address";
        case OpenResult::kFailed:
            return "failed";
    }
    return "failed";
}

}  // namespace engine
