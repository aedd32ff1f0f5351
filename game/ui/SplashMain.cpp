#include "game/ui/SplashMain.h"

#include "game/state/SceneIds.h"
#include "platform/core/Engine.h"
#include "platform/ui/Image.h"

void SplashMain::start() {
    // A pause left behind by an earlier run of the scenes must not freeze the fade.
    engine().time().setTimeScale(1.0f);
    if (!splashTexture) {
        skipped_ = true;
        engine().loadScene(engine().activeSceneIndex() + 1);
        return;
    }
    const engine::Color c = splashTexture->color();
    color = {c.r, c.g, c.b, 0.0f};
    splashTexture->setColor(color);
    state = 0;
    stateTime = static_cast<float>(engine().time().time()) + animationTime;
}

void SplashMain::update() {
    if (skipped_ || !splashTexture) return;
    const float now = static_cast<float>(engine().time().time());
    if (now <= stateTime) {
        // One full opacity a second whatever the phase's length; the drawing clamps.
        color.a += engine().time().deltaTime() * static_cast<float>(1 - state);
        splashTexture->setColor(color);
        // The still phase shows nothing changing until it ends.
        engine().time().wakeWithinGameTime(stateTime - now);
        return;
    }
    switch (state) {
        case 0:
            state = 1;
            stateTime = now + stayTime;
            break;
        case 1:
            state = 2;
            stateTime = now + animationTime;
            break;
        case 2:
            state = 3;
            break;
        default:
            engine().loadScene(SceneIds::kMap.index);
            break;
    }
    // A new phase changes nothing on screen in the frame that starts it: without a
    // wake the idle wait would sleep until some input came, with the logo up.
    engine().time().wakeWithin(0.0);
}
