/*
 * Turns a missing store into an engine::Error instead of a null pointer.
 */
#include "platform/store/Prefs.h"

#include "platform/base/Error.h"

namespace engine {

PreferenceStore& Prefs::store() {
    PreferenceStore* store = currentOrNull();
    if (!store) throw Error("no preference store is bound");
    return *store;
}

}  // namespace engine
