// The withdrawal screen: the form and the history as two tabs, the balance of the
// active network, the back button, and the template of one history row.
#pragma once

#include "platform/core/Engine.h"

namespace WithdrawScene {
void build(engine::Engine& e);
}  // namespace WithdrawScene
