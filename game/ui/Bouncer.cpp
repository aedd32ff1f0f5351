/*
 * Turns real elapsed time into whole ticks of a sixtieth of a second and resizes a rectangle by
 * one unit on every second tick, so the pulse keeps its speed whatever the frame rate. awake()
 * takes the limits from the element's starting size, update() pays out the ticks that are due and
 * tells the loop when the next move falls, and tick() does the stepping.
 */
#include "game/ui/Bouncer.h"

#include <algorithm>

#include "game/ui/ReduceMotion.h"
#include "platform/core/Engine.h"
#include "platform/ui/RectTransform.h"

void Bouncer::awake() {
    engine().time().setVSync(false);
    engine().time().setTargetFrameRate(60);
    engine().time().setAmbientFrameRate(kAmbientFrameRate);
    if (!objectToBounce) return;
    const engine::Vec2 size = objectToBounce->sizeDelta();
    width = size.x;
    height = size.y;
    maxinumWidth = width;
    maxinumHeight = height;
    mininumWidth = width * 0.75f;
    mininumHeight = height * 0.75f;
}

void Bouncer::update() {
    if (ReduceMotion::on()) {
        // Still, at its full size.
        if (objectToBounce && !(objectToBounce->sizeDelta() == engine::Vec2{maxinumWidth, maxinumHeight}))
            objectToBounce->setSizeDelta({maxinumWidth, maxinumHeight});
        return;
    }
    ticks_ += engine().time().unscaledDeltaTime() * 60.0f;
    // Rounds to the nearest tick: ticks_ is left between -0.5 and 0.5, and a frame at 30 fps adds
    // 2, which pays out two ticks.
    while (ticks_ >= 0.5f) {
        ticks_ -= 1.0f;
        tick();
    }
    // Only every second tick moves the button, and a turn moves it not at all: the
    // frames between show nothing new, so the loop is asked for the next move's time.
    if (objectToBounce) {
        const float ticksToMove = (framesCounter % 2 != 0 ? 0.5f : 1.5f) - ticks_;
        engine().time().wakeWithin(std::max(0.0f, ticksToMove) / 60.0f);
    }
}

void Bouncer::tick() {
    const bool odd = framesCounter % 2 != 0;
    ++framesCounter;
    if (!objectToBounce || !odd) return;
    const engine::Vec2 size = objectToBounce->sizeDelta();
    width = size.x;
    height = size.y;
    int newWidth = 0, newHeight = 0;
    if (reduciendo) {
        if (width >= mininumWidth)
            newWidth = static_cast<int>(width - 1);
        else
            reduciendo = false;
        if (height >= mininumHeight)
            newHeight = static_cast<int>(height - 1);
        else
            reduciendo = false;
    } else {
        if (width < maxinumWidth)
            newWidth = static_cast<int>(width + 1);
        else
            reduciendo = true;
        if (height < maxinumHeight)
            newHeight = static_cast<int>(height + 1);
        else
            reduciendo = true;
    }
    // Zero marks a side at its limit, so a turn resizes nothing, and the shorter side turns both:
    // 200 by 100 shrinks to 174 by 74, since 75 still passes the test, and then grows.
    if (newWidth != 0 && newHeight != 0) {
        objectToBounce->setSizeDelta({static_cast<float>(newWidth), static_cast<float>(newHeight)});
    }
}
