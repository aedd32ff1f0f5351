/*
 * Schedules its own object's removal once on waking, then stops updating.
 */
#include "game/board/AutoDestroy.h"

#include "platform/core/Engine.h"

void AutoDestroy::awake() {
    engine().destroy(gameObject(), timeDes == 0.0f ? 0.3f : timeDes);
    disableUpdate();
}
