#include "platform/render/SdlHost.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>

#include "platform/core/Changes.h"
#include "platform/core/Log.h"

namespace engine {

namespace {

// Nullopt makes pollEvents drop the key. The letters come back whether or not Ctrl is held, so the
// caller has to tell a shortcut from typing.
std::optional<Key> editingKey(SDL_Keycode k) {
    switch (k) {
        case SDLK_BACKSPACE:
            return Key::kBackspace;
        case SDLK_DELETE:
            return Key::kDelete;
        case SDLK_LEFT:
            return Key::kLeft;
        case SDLK_RIGHT:
            return Key::kRight;
        case SDLK_UP:
            return Key::kUp;
        case SDLK_DOWN:
            return Key::kDown;
        case SDLK_SPACE:
            return Key::kSpace;
        case SDLK_HOME:
            return Key::kHome;
        case SDLK_END:
            return Key::kEnd;
        case SDLK_TAB:
            return Key::kTab;
        case SDLK_RETURN:
        case SDLK_RETURN2:
        case SDLK_KP_ENTER:
            return Key::kEnter;
        case SDLK_a:
            return Key::kA;
        case SDLK_c:
            return Key::kC;
        case SDLK_v:
            return Key::kV;
        case SDLK_x:
            return Key::kX;
        default:
            return std::nullopt;
    }
}

const char* contentName(TextContent c) {
    switch (c) {
        case TextContent::kEmail:
            return "e-mail";
        case TextContent::kDecimal:
            return "decimal";
        case TextContent::kPlain:
            break;
    }
    return "plain";
}

}  // namespace

namespace {
// The event another thread pushes to end the loop's wait; pollEvents passes it by.
std::atomic<Uint32> gWakeEvent{0};

void pushWake() noexcept {
    SDL_Event e{};
    e.type = gWakeEvent.load();
    if (e.type != 0) SDL_PushEvent(&e);
}
}  // namespace

#ifdef __EMSCRIPTEN__
namespace {
// A page's loop waits in the page (EngineWait.web.cpp), not in SDL: every event SDL
// takes in ends that wait, as it ends SDL's own wait on the desktop.
int endPageWait(void*, SDL_Event*) {
    EM_ASM({
        if (Module.fzWake) Module.fzWake();
    });
    return 1;
}
// A phone's browser opens its on-screen keyboard only for a text field of the page's
// own: while a field of ours takes text, the page's hidden field sits over it, takes
// the focus and hands what is typed on to SDL (web/page.js).
// clang-format off
EM_JS(void, fz_keyboard_show, (int x, int y, int width, int height, const char* content), {
    if (window.fzPage && fzPage.keyboardShow) fzPage.keyboardShow(x, y, width, height, UTF8ToString(content));
});
EM_JS(void, fz_keyboard_hide, (), {
    if (window.fzPage && fzPage.keyboardHide) fzPage.keyboardHide();
});
// clang-format on
}  // namespace
#endif

SdlHost::SdlHost(Display& display) : display_(display) {
    // Long compositions (more than SDL's 32-byte event text) come whole.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    if (gWakeEvent.load() == 0) {
        const Uint32 type = SDL_RegisterEvents(1);
        if (type != static_cast<Uint32>(-1)) gWakeEvent = type;
    }
    Changes::setWaker(&pushWake);
#ifdef __EMSCRIPTEN__
    SDL_AddEventWatch(&endPageWait, nullptr);
#endif
}

SdlHost::~SdlHost() {
#ifdef __EMSCRIPTEN__
    SDL_DelEventWatch(&endPageWait, nullptr);
#endif
    Changes::setWaker(nullptr);
}

void SdlHost::syncTextInput(const Input& in, float sx, float sy) {
    if (!in.textInputActive()) {
        // SDL starts text input by itself when the video starts; no field wants it.
        if (SDL_IsTextInputActive()) SDL_StopTextInput();
#ifdef __EMSCRIPTEN__
        if (textInputOn_) fz_keyboard_hide();
#endif
        textInputOn_ = false;
        return;
    }
    const Vec2 p = in.textInputPosition(), size = in.textInputSize();
    const int r[4] = {static_cast<int>(std::lround(p.x / sx)), static_cast<int>(std::lround(p.y / sy)),
                      static_cast<int>(std::lround(size.x / sx)), static_cast<int>(std::lround(size.y / sy))};
    const bool moved = r[0] != rect_[0] || r[1] != rect_[1] || r[2] != rect_[2] || r[3] != rect_[3];
    if (!textInputOn_ || moved) {
        SDL_Rect sr{r[0], r[1], r[2], r[3]};
        SDL_SetTextInputRect(&sr);
        for (int i = 0; i < 4; ++i) rect_[i] = r[i];
#ifdef __EMSCRIPTEN__
        fz_keyboard_show(r[0], r[1], r[2], r[3], contentName(in.textInputContent()));
#endif
    }
    if (!textInputOn_ || keyboardContent_ != in.textInputContent()) {
        keyboardContent_ = in.textInputContent();
        Log::info(std::string("text input: ") + contentName(keyboardContent_) + " keyboard");
    }
    if (!SDL_IsTextInputActive()) SDL_StartTextInput();
    textInputOn_ = true;
}

void SdlHost::pollEvents(Engine& engine) {
    SDL_Event e;
    Input& in = engine.input();
    // Window coordinates to drawable pixels, which differ on high-density screens.
    int ww = 1, wh = 1;
    SDL_GetWindowSize(display_.window(), &ww, &wh);
    // A window 800 units wide with 1600 drawable pixels gives 2, so a click at 100 is queued at
    // 200. A window size of zero counts as 1 to keep the division defined.
    const float sx = static_cast<float>(display_.width()) / static_cast<float>(ww > 0 ? ww : 1);
    const float sy = static_cast<float>(display_.height()) / static_cast<float>(wh > 0 ? wh : 1);
    auto at = [&](int x, int y) { return Vec2{static_cast<float>(x) * sx, static_cast<float>(y) * sy}; };
    // A display with no width or height gives a scale of 0, which syncTextInput could not divide
    // by, so 1 takes its place.
    syncTextInput(in, sx > 0 ? sx : 1.0f, sy > 0 ? sy : 1.0f);
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                engine.quit();
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT) in.queuePointerDown(at(e.button.x, e.button.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT) in.queuePointerUp(at(e.button.x, e.button.y));
                break;
            case SDL_MOUSEMOTION:
                in.queuePointerMove(at(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEWHEEL:
                in.queueWheel(static_cast<float>(e.wheel.y));
                break;
            case SDL_KEYDOWN: {
                const SDL_Keycode k = e.key.keysym.sym;
                if (k == SDLK_ESCAPE || k == SDLK_AC_BACK) {
                    in.queueBack();
                    break;
                }
                const Uint16 mod = e.key.keysym.mod;
                // The GUI key is Command on a Mac, so Command+C is queued just as Ctrl+C is.
                const bool ctrl = (mod & (KMOD_CTRL | KMOD_GUI)) != 0;
                const std::optional<Key> key = editingKey(k);
                if (!key) break;
                // Letters are text unless they come with Ctrl (select all, copy, paste, cut).
                const bool letter = *key == Key::kA || *key == Key::kC || *key == Key::kV || *key == Key::kX;
                // A plain "a" also arrives as SDL_TEXTINPUT, so queueing it here too would report
                // it twice. Space is not held back: it goes out as a key besides coming as text.
                if (letter && !ctrl) break;
                // Repeats of a held key are not filtered, so holding Backspace queues it again and
                // again.
                in.queueKey(*key, ((mod & KMOD_SHIFT) ? kModShift : 0u) | (ctrl ? kModCtrl : 0u));
                break;
            }
            case SDL_TEXTINPUT:
                in.queueText(e.text.text);
                break;
            case SDL_TEXTEDITING:
                in.queueComposition(e.edit.text, e.edit.start, e.edit.length);
                break;
            case SDL_TEXTEDITING_EXT:
                in.queueComposition(e.editExt.text ? e.editExt.text : "", e.editExt.start, e.editExt.length);
                // The receiver of this event owns its text, so it is freed here, after
                // queueComposition has been given it.
                SDL_free(e.editExt.text);
                break;
            case SDL_WINDOWEVENT:
                // Shown, exposed, resized, moved between screens: the picture is redone, whole.
                Changes::mark();
                display_.invalidate();
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) engine.queueFocus(true);
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) engine.queueFocus(false);
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                // The kept picture may be gone with the renderer's targets.
                Changes::mark();
                display_.invalidate();
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                engine.queueFocus(false);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                engine.queueFocus(true);
                break;
            default:
                break;
        }
    }
}

void SdlHost::present(Engine&) { display_.present(); }

void SdlHost::waitEvents(Engine&, double seconds) {
    if (seconds < 0.0) {
        // With a null pointer SDL leaves the event in the queue, here and in the timed wait, so
        // the next pollEvents still reads what ended the wait.
        SDL_WaitEvent(nullptr);
        return;
    }
    // Rounded up: a wake a hair early finds nothing due and waits once more.
    const double ms = std::ceil(seconds * 1000.0);
    // A wait of 0.0163 seconds becomes 17 ms. Zero still sleeps 1 ms, and the limit of one hour
    // keeps the value within an int; after it the call returns even if nothing happened.
    SDL_WaitEventTimeout(nullptr, static_cast<int>(std::clamp(ms, 1.0, 3600.0 * 1000.0)));
}

bool SdlHost::eventsWaiting(Engine&) {
    SDL_PumpEvents();
    return SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE;
}

}  // namespace engine
