#include "game/levels/MissionViewDown.h"

#include "platform/ui/Image.h"
#include "platform/ui/ScrollBar.h"

void MissionViewDown::update() {
    if (!scrollbar || !down) return;
    // Only the very bottom greys the arrow; a hair above it there is still map below.
    if (scrollbar->value() == 0.0f) {
        down->setColor({0.5f, 0.5f, 0.5f, 1.0f});
    } else {
        down->setColor({1.0f, 1.0f, 1.0f, 1.0f});
    }
}
