#include "game/board/KeoPool.h"

#include "game/board/BoardLook.h"
#include "game/board/Keo.h"
#include "platform/core/Engine.h"
#include "platform/render/SpriteRenderer.h"

namespace {
// Idle pieces kept per kind: a big clear of one kind leaves no more than this behind.
constexpr std::size_t kIdleKept = 16;
}  // namespace

engine::SceneObject& KeoPool::take(engine::Engine& e, const std::string& path) {
    auto known = kindOfPath_.find(path);
    if (known != kindOfPath_.end()) {
        Kind& kind = *kindOf(known->second);
        while (!kind.idle.empty()) {
            engine::SceneObject* o = kind.idle.back().get();
            kind.idle.pop_back();
            if (!o) continue;  // gone with a scene
            e.renew(*o);
            if (auto* r = o->getComponent<engine::SpriteRenderer>()) {
                r->setSortingOrder(kind.sortingOrder);
                r->setColor(kind.color);
            }
            engine::Transform& t = o->transform();
            t.setLocalRotation(0.0f);
            t.setLocalScale({1.0f, 1.0f, 1.0f});
            t.setPosition({});
            o->setActive(true);
            return *o;
        }
    }
    engine::SceneObject& o = e.instantiate(path, {}, 0.0f);
    if (known == kindOfPath_.end()) {
        const int number = Keo::kindNumber(BoardLook::spriteName(o));
        kindOfPath_.emplace(path, number);
        if (static_cast<std::size_t>(number) >= kinds_.size()) kinds_.resize(static_cast<std::size_t>(number) + 1);
        Kind& kind = kinds_[static_cast<std::size_t>(number)];
        if (auto* r = o.getComponent<engine::SpriteRenderer>()) {
            kind.sortingOrder = r->sortingOrder();
            kind.color = r->color();
        }
    }
    return o;
}

void KeoPool::put(engine::SceneObject& piece) {
    Keo* k = piece.getComponent<Keo>();
    Kind* kind = k ? kindOf(k->kindId()) : nullptr;
    if (!kind || kind->idle.size() >= kIdleKept) {
        piece.engine().destroy(piece);  // not one of ours, or more of its kind than refills need
        return;
    }
    // Idle, it is no piece of the board: nothing of its last life may act again (a
    // burst when a scene goes, a pull toward the rebuild's centre).
    k->addtoList = false;
    k->big = false;
    k->isCombo = false;
    k->isCheck = false;
    k->scale = false;
    k->reset = false;
    piece.setActive(false);
    // Handles to the piece on the board die now, as they did when it was destroyed.
    piece.engine().renew(piece);
    kind->idle.push_back(piece.handle());
}

KeoPool::Kind* KeoPool::kindOf(int kind) {
    if (kind < 0 || static_cast<std::size_t>(kind) >= kinds_.size()) return nullptr;
    return &kinds_[static_cast<std::size_t>(kind)];
}
