#include "platform/store/DurableFolder.h"

#include <emscripten.h>

namespace {
// clang-format off
EM_JS(void, fz_persist, (), {
    if (typeof fzPersist === "function") fzPersist();
});
// clang-format on
}  // namespace

namespace engine {

void DurableFolder::written() { fz_persist(); }

}  // namespace engine
