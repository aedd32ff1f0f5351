/*
 * Makes the after-write step a no-op where files already last.
 */
#include "platform/store/DurableFolder.h"

namespace engine {

void DurableFolder::written() {}

}  // namespace engine
