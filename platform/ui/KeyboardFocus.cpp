#include "platform/ui/KeyboardFocus.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/render/DrawList.h"
#include "platform/render/Registry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/KeyboardWorld.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiSystem.h"

namespace engine {

namespace {

// Disabled components are passed over, so a later enabled one of the type can still be found.
template <typename T>
T* live(SceneObject& o) {
    for (const auto& c : o.components()) {
        if (auto* t = dynamic_cast<T*>(c.get()); t && c->isActiveAndEnabled()) return t;
    }
    return nullptr;
}

// The first live component decides alone: a live button without handlers is no stop even if the
// object also has a toggle. press tests the types in the same order.
bool isStop(SceneObject& o) {
    if (auto* b = live<Button>(o)) return b->interactable() && b->hasHandlers();
    if (auto* t = live<Toggle>(o)) return t->interactable();
    if (auto* f = live<TextField>(o)) return f->interactable();
    return false;
}

// An object counts as within itself, and a null start gives false.
bool within(const SceneObject* o, const SceneObject& ancestor) {
    for (; o; o = o->parent()) {
        if (o == &ancestor) return true;
    }
    return false;
}

Vec2 centre(RectF r) { return {r.x + r.w * 0.5f, r.y + r.h * 0.5f}; }

// An object without a RectTransform gets an empty rectangle, which reachable and render reject by
// its size.
RectF rectOf(SceneObject& o) {
    auto* rt = o.getComponent<RectTransform>();
    return rt ? rt->screenRect() : RectF{};
}

TextField* focusedField(Engine& engine) {
    for (TextField* f : Registry<TextField>::all()) {
        if (&f->engine() == &engine && f->isFocused()) return f;
    }
    return nullptr;
}

// The ring's width, and how far outside its control the ring reaches.
float ringWidth(const Display& display) { return std::max(2.0f, 5.0f * display.scale()); }
float ringReach(const Display& display) { return 3.0f * ringWidth(display); }

// handle relies on this set: once Tab, Enter and Space are dealt with, its default case takes the
// key for an arrow.
bool isNavigation(Key k) {
    switch (k) {
        case Key::kTab:
        case Key::kLeft:
        case Key::kRight:
        case Key::kUp:
        case Key::kDown:
        case Key::kEnter:
        case Key::kSpace:
            return true;
        default:
            return false;
    }
}

}  // namespace

KeyboardWorld* KeyboardFocus::world(Engine& engine) {
    for (KeyboardWorld* w : Registry<KeyboardWorld>::all()) {
        if (&w->engine() != &engine || !w->isActiveAndEnabled()) continue;
        // Nothing of the UI over it: a press there would reach the world.
        if (!ui_.controlAt(engine, w->keyboardPoint())) return w;
    }
    return nullptr;
}

bool KeyboardFocus::reachable(Engine& engine, SceneObject& control) {
    const RectF r = rectOf(control);
    if (r.w <= 0 || r.h <= 0) return false;
    // In a list, scrolled out of the window or under what stands over the window's
    // edge (a title bar): reachable when the window is, since focusing it scrolls it
    // into the clear.
    SceneObject* list = nullptr;
    RectF window;
    for (SceneObject* o = control.parent(); o; o = o->parent()) {
        auto* sv = live<ScrollView>(*o);
        if (!sv || !sv->viewport()) continue;
        list = o;
        window = sv->viewport()->screenRect();
        break;
    }
    auto windowReachable = [&] { return within(ui_.controlAt(engine, centre(window)), *list); };
    if (list && !(r.y >= window.y && r.y + r.h <= window.y + window.h)) return windowReachable();
    // A press on it somewhere (its centre, or a point halfway to a corner) finds it.
    static constexpr float kPoints[][2] = {
        {0.5f, 0.5f}, {0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}};
    for (const auto& p : kPoints) {
        if (ui_.controlAt(engine, {r.x + r.w * p[0], r.y + r.h * p[1]}) == &control) return true;
    }
    return list != nullptr && windowReachable();
}

std::vector<KeyboardFocus::Stop> KeyboardFocus::stopList(Engine& engine) {
    std::vector<Stop> found;
    for (Canvas* canvas : UiSystem::canvases(engine)) {
        for (const UiNode& n : UiLayout::layOut(*canvas, display_)) {
            if (isStop(*n.object) && reachable(engine, *n.object)) found.push_back({n.object, n.screen});
        }
    }
    // Reading order: rows from the top (a control whose middle lies within half the
    // height of a row's first control belongs to that row), each row from the left.
    std::stable_sort(found.begin(), found.end(),
                     [](const Stop& a, const Stop& b) { return centre(a.screen).y < centre(b.screen).y; });
    std::vector<Stop> ordered;
    for (std::size_t i = 0; i < found.size();) {
        const Stop& first = found[i];
        std::size_t j = i + 1;
        // The smaller of the two heights sets the limit. With a first control 40 high centred at
        // 100, one 60 high centred at 115 joins the row (15 < 20), while one centred at 125 starts
        // the next. Measuring from the row's first control keeps a staircase of controls from
        // merging into one row.
        while (j < found.size() &&
               centre(found[j].screen).y - centre(first.screen).y < 0.5f * std::min(first.screen.h, found[j].screen.h))
            ++j;
        std::vector<Stop> row(found.begin() + static_cast<std::ptrdiff_t>(i),
                              found.begin() + static_cast<std::ptrdiff_t>(j));
        std::stable_sort(row.begin(), row.end(), [](const Stop& a, const Stop& b) { return a.screen.x < b.screen.x; });
        ordered.insert(ordered.end(), row.begin(), row.end());
        i = j;
    }
    return ordered;
}

std::vector<SceneObject*> KeyboardFocus::stops(Engine& engine) {
    std::vector<SceneObject*> out;
    for (const Stop& s : stopList(engine)) out.push_back(s.object);
    return out;
}

void KeyboardFocus::focus(Engine& engine, SceneObject* control) {
    TextField* field = focusedField(engine);
    if (field && &field->gameObject() != control) field->endEditing();
    focused_ = ObjectHandle(control);
    onWorld_ = !control && world(engine);
    chosen_ = true;
    if (!control) return;
    reveal(engine, *control);
    if (auto* f = live<TextField>(*control); f && !f->isFocused()) {
        f->focus();
        f->selectAll();
    }
}

std::pair<float, float> KeyboardFocus::clearSpan(Engine& engine, SceneObject& list, RectF window, RectF control) {
    // Down the control's own columns, what a press finds that is not the list covers
    // it: in the window's upper half it pushes the span's top down (a title bar), in
    // the lower half its bottom up (a button over a corner, clear of the edge or not).
    auto covered = [&](float x, float y) {
        SceneObject* hit = ui_.controlAt(engine, {x, y});
        return hit && !within(hit, list);
    };
    const float step = std::max(1.0f, window.h / 120.0f);
    const float end = window.y + window.h;
    const float middle = window.y + window.h * 0.5f;
    float top = window.y;
    float bottom = end;
    for (const float share : {0.1f, 0.5f, 0.9f}) {
        const float x = std::clamp(control.x + control.w * share, window.x, window.x + window.w - 1);
        for (float y = window.y + step * 0.5f; y < end; y += step) {
            if (!covered(x, y)) continue;
            if (y < middle) {
                top = std::max(top, y + step * 0.5f);
            } else {
                bottom = std::min(bottom, y - step * 0.5f);
            }
        }
    }
    return {top, bottom};
}

void KeyboardFocus::reveal(Engine& engine, SceneObject& control) {
    for (SceneObject* o = control.parent(); o; o = o->parent()) {
        auto* sv = live<ScrollView>(*o);
        if (!sv || !sv->viewport()) continue;
        const RectF v = sv->viewport()->screenRect();
        const RectF r = rectOf(control);
        const float units = sv->viewport()->size().y;
        if (v.h <= 0 || units <= 0) return;
        const float perUnit = v.h / units;
        // The control and its ring must show whole: inside the part of the window that
        // nothing over the list hides.
        const auto [top, bottom] = clearSpan(engine, *o, v, r);
        const float reach = ringReach(display_);
        // Window pixels the content must move up (positive) or down; when it cannot
        // show whole, its top shows.
        float pixels = 0;
        if (r.y + r.h + reach > bottom) pixels = r.y + r.h + reach - bottom;
        if (r.y - reach - pixels < top) pixels = r.y - reach - top;
        if (pixels != 0) {
            sv->scrollBy(pixels / perUnit);
            UiLayout::refresh(control);
        }
        return;
    }
}

void KeyboardFocus::move(Engine& engine, int step) {
    std::vector<Stop> list = stopList(engine);
    // The world goes first in the ring as an entry with a null object, which the loop below
    // matches through onWorld_.
    if (world(engine)) list.insert(list.begin(), Stop{nullptr, {}});
    if (list.empty()) return;
    const int n = static_cast<int>(list.size());
    int at = -1;
    for (int i = 0; i < n; ++i) {
        const bool here = list[i].object ? list[i].object == focused_.get() : onWorld_;
        if (here) at = i;
    }
    // The double modulo wraps backwards too: from 0 of 4 with step -1 it gives 3. With no current
    // stop, a forward step starts at the first entry and a backward one at the last.
    int to = at < 0 ? (step > 0 ? 0 : n - 1) : ((at + step) % n + n) % n;
    // From nowhere, the first stop is a control, not the world the keys already reach.
    if (at < 0 && !list[to].object && n > 1) to = step > 0 ? 1 : n - 1;
    focus(engine, list[to].object);
}

void KeyboardFocus::moveToward(Engine& engine, Key arrow) {
    SceneObject* from = focused_.get();
    // Also the case while the world has the focus: the arrows then step through the list, having
    // no rectangle to measure from.
    if (!from) {
        move(engine, arrow == Key::kUp || arrow == Key::kLeft ? -1 : 1);
        return;
    }
    const std::vector<Stop> list = stopList(engine);
    const Vec2 c = centre(rectOf(*from));
    const float dx = arrow == Key::kLeft ? -1.0f : arrow == Key::kRight ? 1.0f : 0.0f;
    // Screen pixels grow downwards, so up is negative here, unlike in canvas units.
    const float dy = arrow == Key::kUp ? -1.0f : arrow == Key::kDown ? 1.0f : 0.0f;
    SceneObject* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (const Stop& s : list) {
        if (s.object == from) continue;
        const Vec2 p = centre(s.screen);
        const float along = (p.x - c.x) * dx + (p.y - c.y) * dy;
        const float across = std::fabs((p.x - c.x) * dy) + std::fabs((p.y - c.y) * dx);
        // Drops stops level with the current one or behind it; a centre must lie more than a pixel
        // ahead.
        if (along <= 1.0f) continue;
        // Nearest that way, straying sideways counting double.
        const float score = along + 2.0f * across;
        // Going right from (100, 100), a stop at (200, 130) scores 100 + 60 = 160 and beats one at
        // (150, 160) with 50 + 120 = 170. On a tie the earlier in reading order stays.
        if (score < bestScore) bestScore = score, best = s.object;
    }
    if (best) {
        focus(engine, best);
        return;
    }
    // Nothing that way: on in reading order.
    move(engine, dx + dy < 0 ? -1 : 1);
}

void KeyboardFocus::press(Engine& engine) {
    SceneObject* o = focused_.get();
    // With no control focused, the key only brings the ring to a stop and activates nothing.
    if (!o) {
        move(engine, 1);
        return;
    }
    if (auto* b = live<Button>(*o)) {
        // Checked again here because an earlier event of the same frame may have switched the
        // control off.
        if (b->interactable()) b->press();
    } else if (auto* t = live<Toggle>(*o)) {
        if (t->interactable()) t->setIsOn(!t->isOn());
    } else if (auto* f = live<TextField>(*o)) {
        if (f->interactable()) f->focus();
    }
}

// True means the event was used and afterEvents erases it; false leaves it in the frame's events
// for others to read.
bool KeyboardFocus::handle(Engine& engine, const TextEvent& e) {
    if (e.kind != TextEvent::Kind::kKey || !isNavigation(e.key) || (e.modifiers & kModCtrl)) return false;
    if (TextField* field = focusedField(engine)) {
        bool leaves = e.key == Key::kUp || e.key == Key::kDown;
        if (e.key == Key::kTab) {
            // Tab keeps to the fields' own order while it runs on down the screen; where
            // it would wrap round to an earlier field (or there is none), the ring goes on.
            const bool back = (e.modifiers & kModShift) != 0;
            TextField* to = back ? field->previous() : field->next();
            const std::vector<Stop> list = stopList(engine);
            auto indexOf = [&](const SceneObject* o) {
                for (std::size_t i = 0; i < list.size(); ++i)
                    if (list[i].object == o) return static_cast<long>(i);
                return -1L;
            };
            const long from = indexOf(&field->gameObject());
            const long next = to ? indexOf(&to->gameObject()) : -1L;
            // With the field at 2 and next() at 0 the order wraps, so Tab leaves; next() at 3
            // stays with the fields. Shift reverses the comparison, and a field not in the list
            // counts as leaving.
            leaves = next < 0 || from < 0 || (back ? next > from : next < from);
        }
        if (!leaves) return false;
        // The move below must start from the field being left, even if the ring was last
        // elsewhere.
        focused_ = ObjectHandle(&field->gameObject());
        onWorld_ = false;
    }
    shown_ = true;
    const bool worldKey = e.key != Key::kTab;
    if (onWorld_ && worldKey && world(engine)) return false;
    switch (e.key) {
        case Key::kTab:
            move(engine, (e.modifiers & kModShift) ? -1 : 1);
            break;
        case Key::kEnter:
        case Key::kSpace:
            press(engine);
            break;
        default:
            moveToward(engine, e.key);
            break;
    }
    return true;
}

void KeyboardFocus::keepValid(Engine& engine) {
    if (TextField* field = focusedField(engine)) {
        focused_ = ObjectHandle(&field->gameObject());
        onWorld_ = false;
        return;
    }
    if (onWorld_ && world(engine)) return;
    SceneObject* o = focused_.get();
    if (o && o->activeInHierarchy() && isStop(*o) && reachable(engine, *o)) {
        // A ring that went to the first control only because nothing else could take
        // the keys gives them to the world once there is one: a level's board comes
        // after its countdown, and its arrows are the candies'.
        if (!chosen_ && world(engine)) {
            focused_ = ObjectHandle();
            onWorld_ = true;
        }
        return;
    }
    // The control went away (a panel opened or closed): the world takes the keys
    // again, or, while the keyboard is in use, the first control of what is shown.
    focused_ = ObjectHandle();
    onWorld_ = world(engine) != nullptr;
    if (!onWorld_ && shown_) {
        const std::vector<Stop> list = stopList(engine);
        if (!list.empty()) focus(engine, list.front().object);
        chosen_ = false;
    }
}

void KeyboardFocus::afterEvents(Engine& engine) {
    Input& in = engine.input();
    // Runs before the events are handled, so a navigation key in the same frame can show the ring
    // again.
    if (in.pointerDownRaw() || !(in.pointerPosition() == lastPointer_)) shown_ = false;
    lastPointer_ = in.pointerPosition();
    bool any = false;
    for (const TextEvent& e : in.textEvents()) any = any || (e.kind == TextEvent::Kind::kKey && isNavigation(e.key));
    // With no navigation key, ring or focus there is nothing to keep valid, and the layout need
    // not be walked.
    if (!any && !shown_ && !focused_.get() && !onWorld_) return;
    keepValid(engine);
    for (std::size_t i = 0; i < in.textEvents().size();) {
        // After an erase the next event moves into slot i, so the index advances only when the
        // event stays.
        if (handle(engine, in.textEvents()[i]))
            in.eraseTextEvent(i);
        else
            ++i;
    }
}

void KeyboardFocus::lateUpdate(Engine& engine) {
    // Tab inside a ring of text fields moved the focus this frame.
    if (TextField* field = focusedField(engine)) {
        focused_ = ObjectHandle(&field->gameObject());
        onWorld_ = false;
    }
    Input& in = engine.input();
    if (!in.backDown()) return;
    for (SceneObject* o : stops(engine)) {
        auto* b = live<Button>(*o);
        if (!b || !b->isCancel()) continue;
        // Taken before the press, so the button's handlers run with the back key already used.
        in.takeBack();
        b->press();
        return;
    }
}

void KeyboardFocus::render(Engine& engine) {
    if (!shown_ || onWorld_) return;
    SceneObject* o = focused_.get();
    // A panel that opened this frame covers the control until the next frame moves
    // the ring into it: no ring over the panel meanwhile.
    if (!o || !o->activeInHierarchy() || !reachable(engine, *o)) return;
    const RectF r = rectOf(*o);
    if (r.w <= 0 || r.h <= 0) return;
    SDL_Renderer* renderer = display_.renderer();
    const float t = ringWidth(display_);
    // A light ring with a dark rim, seen on light and dark art alike.
    auto frame = [&](float grow, float width, Uint8 red, Uint8 green, Uint8 blue) {
        const float x = r.x - grow, y = r.y - grow, w = r.w + 2 * grow, h = r.h + 2 * grow;
        const SDL_FRect edges[4] = {
            {x, y, w, width}, {x, y + h - width, w, width}, {x, y, width, h}, {x + w - width, y, width, h}};
        Draw::fill(renderer, edges, 4, {red, green, blue, 255}, SDL_BLENDMODE_BLEND);
    };
    frame(2.0f * t, t, 0x1a, 0x06, 0x28);
    frame(t, t, 0xff, 0xe0, 0x4a);
}

}  // namespace engine
