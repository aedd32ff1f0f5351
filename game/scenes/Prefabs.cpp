/*
 * Turns the table of candy kinds into object templates: one piece for each kind, then one effect
 * for each distinct burst path. A template is a function that dresses a root object given to it.
 * Its sprite is looked up beforehand, so a missing sprite fails at registration and not when a
 * piece or burst is made. Paths already registered are skipped, so a second call adds nothing.
 */
#include "game/scenes/Prefabs.h"

#include "game/board/BoardGeometry.h"
#include "game/state/CandyKinds.h"
#include "platform/base/Error.h"
#include "platform/render/Animator.h"
#include "platform/render/Collider2D.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"

namespace {

constexpr int kPieceOrder = 1;
// Higher than kPieceOrder, so a burst draws over the pieces.
constexpr int kEffectOrder = 5;

// Starts an effect's burst the moment it appears.
class BurstOnStart : public engine::Component {
  public:
    void start() override {
        // Without an Animator nothing plays; either way updates go off, as there is nothing to do
        // per frame.
        if (auto* a = gameObject().getComponent<engine::Animator>()) a->play("Burst");
        disableUpdate();
    }
};

std::shared_ptr<engine::Sprite> art(engine::Engine& e, const std::string& path) {
    auto s = e.resources().get<engine::Sprite>(path);
    if (!s) throw engine::Error("no sprite at \"" + path + "\"");
    return s;
}

}  // namespace

namespace Prefabs {

std::shared_ptr<engine::Sprite> candySprite(engine::Engine& e, const std::string& kind) {
    const CandyKind* k = CandyKinds::named(kind);
    if (!k) throw engine::Error("no candy kind \"" + kind + "\"");
    return art(e, std::string(k->sprite));
}

void registerBoard(engine::Engine& e) {
    for (const CandyKind& kind : CandyKinds::kAll) {
        std::string path = std::string(CandyKinds::kTemplateFolder) + "/" + std::string(kind.name);
        if (e.resources().get<engine::ObjectTemplate>(path)) continue;
        auto sprite = art(e, std::string(kind.sprite));
        // The function holds its own shared pointer, so the sprite lives as long as the template.
        e.resources().addTemplate(path, [sprite](engine::SceneObject& root) {
            // Pieces enter and refill from outside the frame; they show only inside it.
            root.addComponent<engine::SpriteRenderer>(sprite, kPieceOrder).setClip(BoardGeometry::frame());
            root.addComponent<engine::BoxCollider2D>().setSize({1.0f, 1.0f});
            root.addComponent<engine::Animator>().addState("Scale", engine::AnimationClip::pulse());
        });
    }
    // Kinds share bursts: each is registered once.
    for (const CandyKind& kind : CandyKinds::kAll) {
        // The path alone decides: when two kinds name the same burst, the first one's burstSprite
        // is used.
        std::string path(kind.burst);
        if (e.resources().get<engine::ObjectTemplate>(path)) continue;
        auto sprite = art(e, std::string(kind.burstSprite));
        e.resources().addTemplate(path, [sprite](engine::SceneObject& root) {
            root.addComponent<engine::SpriteRenderer>(sprite, kEffectOrder).setClip(BoardGeometry::frame());
            engine::AnimationClip burst;
            // The burst grows from half size to 1.1 at 0.12 and 1.35 at 0.3. It stays opaque until
            // 0.15, so it fades only in the second half of its growth.
            burst.scale = {{0.0f, 0.5f}, {0.12f, 1.1f}, {0.3f, 1.35f}};
            burst.alpha = {{0.0f, 1.0f}, {0.15f, 1.0f}, {0.3f, 0.0f}};
            root.addComponent<engine::Animator>().addState("Burst", burst);
            root.addComponent<BurstOnStart>();
        });
    }
}

}  // namespace Prefabs
