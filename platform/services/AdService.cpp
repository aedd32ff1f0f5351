/*
 * Finds the bound advertising service and turns the service's enums into fixed text. The nameOf
 * overloads share one pattern: each named case returns its own text, and the last enumerator
 * breaks out to a fallback after the switch. The views they return point at string literals, so
 * callers may keep them for as long as the program runs.
 */
#include "platform/services/AdService.h"

#include "platform/base/Error.h"

namespace engine {

AdService& AdService::current() {
    // Callers get a reference and need no null check; code that can do without a service can ask
    // currentOrNull instead.
    AdService* bound = currentOrNull();
    if (!bound) throw Error("no advertising service is bound");
    return *bound;
}

std::string_view nameOf(AdInitializationError error) {
    // There is no default label, so compilers that check switches over enums can point out an
    // enumerator added later without a case. Until it has one, it reads as UNKNOWN.
    switch (error) {
        case AdInitializationError::kInvalidArgument:
            return "INVALID_ARGUMENT";
        case AdInitializationError::kInternalError:
            return "INTERNAL_ERROR";
        case AdInitializationError::kUnknown:
            break;
    }
    return "UNKNOWN";
}

std::string_view nameOf(AdLoadError error) {
    switch (error) {
        case AdLoadError::kNotInitialized:
            return "NOT_INITIALIZED";
        case AdLoadError::kNoConnection:
            return "NO_CONNECTION";
        case AdLoadError::kInvalidArgument:
            return "INVALID_ARGUMENT";
        case AdLoadError::kNoFill:
            return "NO_FILL";
        case AdLoadError::kInternalError:
            return "INTERNAL_ERROR";
        case AdLoadError::kUnknown:
            break;
    }
    return "UNKNOWN";
}

std::string_view nameOf(AdShowError error) {
    switch (error) {
        case AdShowError::kNotInitialized:
            return "NOT_INITIALIZED";
        case AdShowError::kNotReady:
            return "NOT_READY";
        case AdShowError::kAlreadyShowing:
            return "ALREADY_SHOWING";
        case AdShowError::kNoConnection:
            return "NO_CONNECTION";
        case AdShowError::kInvalidArgument:
            return "INVALID_ARGUMENT";
        case AdShowError::kInternalError:
            return "INTERNAL_ERROR";
        case AdShowError::kUnknown:
            break;
    }
    return "UNKNOWN";
}

std::string_view nameOf(AdShowCompletionState state) {
    switch (state) {
        case AdShowCompletionState::kSkipped:
            return "SKIPPED";
        case AdShowCompletionState::kCompleted:
            return "COMPLETED";
        case AdShowCompletionState::kUnknown:
            break;
    }
    return "UNKNOWN";
}

std::string_view nameOf(BannerPosition position) {
    switch (position) {
        case BannerPosition::kTopLeft:
            return "TOP_LEFT";
        case BannerPosition::kTopCenter:
            return "TOP_CENTER";
        case BannerPosition::kTopRight:
            return "TOP_RIGHT";
        case BannerPosition::kBottomLeft:
            return "BOTTOM_LEFT";
        case BannerPosition::kBottomCenter:
            return "BOTTOM_CENTER";
        case BannerPosition::kBottomRight:
            return "BOTTOM_RIGHT";
        // The centre doubles as the fallback, so a value outside the enumerators also reads as
        // CENTER, not as UNKNOWN as in the other overloads.
        case BannerPosition::kCenter:
            break;
    }
    return "CENTER";
}

}  // namespace engine
