/*
 * Names share results and passes a request to whichever share sheet is bound.
 */
#include "platform/services/ShareSheet.h"

#include "platform/base/Error.h"

namespace engine {

std::string_view nameOf(ShareResult result) {
    switch (result) {
        case ShareResult::kShared:
            return "shared";
        case ShareResult::kNotShared:
            return "not shared";
        case ShareResult::kUndetermined:
            break;
    }
    return "undetermined";
}

void ShareRequest::share() {
    ShareSheet* sheet = ShareSheet::currentOrNull();
    if (!sheet) throw Error("no share sheet is bound");
    // The sheet receives this request by reference and reports back through its complete().
    sheet->share(*this);
}

}  // namespace engine
