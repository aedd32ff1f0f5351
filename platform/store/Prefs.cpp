#include "platform/store/Prefs.h"

#include "platform/base/Error.h"

namespace engine {

PreferenceStore& Prefs::store() {
    if (!store_) throw Error("no preference store is bound");
    return *store_;
}

}  // namespace engine
