#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "RenderTestSupport.h"
#include "platform/base/Error.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/Collider2D.h"
#include "platform/render/DrawList.h"
#include "platform/render/InputScript.h"
#include "platform/render/Physics2D.h"
#include "platform/render/ScaledCopy.h"
#include "platform/render/ScreenCapture.h"
#include "platform/render/SpriteDraw.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"
#include "platform/render/Tween.h"

using namespace engine;

// SDL keeps the error text of the main thread in thread-local storage that is
// never freed when the main thread ends; that is SDL's, not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libSDL2-2.0.so\n"; }

namespace {

SceneObject& piece(Engine& e, const char* name, Vec3 at, float scale, int order, std::shared_ptr<Sprite> sprite = {}) {
    SceneObject& o = e.createObject(name);
    o.transform().setLocalPosition(at);
    o.transform().setLocalScale({scale, scale, scale});
    o.addComponent<SpriteRenderer>(sprite, order);
    o.addComponent<BoxCollider2D>(Vec2{1, 1});
    return o;
}

}  // namespace

TEST(Physics2D, PicksTheTopMostColliderBySortingOrder) {
    HeadlessStage s;
    SceneObject& low = piece(s.engine, "low", {0, 0, 0}, 1.0f, 5);
    SceneObject& high = piece(s.engine, "high", {0.2f, 0, 0}, 1.0f, 7);
    EXPECT_EQ(&Physics2D::overlapPoint(s.engine, {0.1f, 0})->gameObject(), &high);
    // Made later but drawn lower: still below.
    high.getComponent<SpriteRenderer>()->setSortingOrder(2);
    EXPECT_EQ(&Physics2D::overlapPoint(s.engine, {0.1f, 0})->gameObject(), &low);
    // Inactive objects are not hit.
    low.setActive(false);
    EXPECT_EQ(&Physics2D::overlapPoint(s.engine, {0.1f, 0})->gameObject(), &high);
    EXPECT_EQ(Physics2D::overlapPoint(s.engine, {5, 5}), nullptr);
}

TEST(Physics2D, BoundsAndHitsHonourScale) {
    HeadlessStage s;
    SceneObject& p = piece(s.engine, "dau 0_0", {1, 2, 0}, 0.38f, 0);
    const Bounds b = p.getComponent<BoxCollider2D>()->bounds();
    EXPECT_NEAR(b.extents.x, 0.19f, 1e-6f);
    EXPECT_NEAR(b.extents.y, 0.19f, 1e-6f);
    EXPECT_NE(Physics2D::overlapPoint(s.engine, {1.18f, 2.18f}), nullptr);
    EXPECT_EQ(Physics2D::overlapPoint(s.engine, {1.21f, 2.0f}), nullptr);
    SceneObject& c = s.engine.createObject("ball");
    c.transform().setLocalPosition({5, 0, 0});
    c.transform().setLocalScale({2, 2, 2});
    c.addComponent<CircleCollider2D>(0.5f);
    EXPECT_NE(Physics2D::overlapPoint(s.engine, {5.99f, 0}), nullptr);
    EXPECT_EQ(Physics2D::overlapPoint(s.engine, {5.8f, 0.8f}), nullptr);  // outside the circle, inside its box
}

TEST(Camera, FramesAWorldRectangleInAScreenRectangleThroughTheLetterbox) {
    HeadlessStage s(400, 400);  // square window: bars left and right
    SceneObject& o = s.engine.createObject("cam");
    Camera& cam = o.addComponent<Camera>();
    const RectF vp = s.display.viewport();
    EXPECT_NEAR(vp.h, 400.0f, 1e-3f);
    EXPECT_NEAR(vp.w, 225.0f, 1e-3f);
    const float k = vp.w / Display::kReferenceWidth;  // window pixels per reference pixel
    auto onWindow = [&](Vec2 reference) { return Vec2{vp.x + reference.x * k, vp.y + reference.y * k}; };
    struct Case {
        RectF world, screen;
        // The corners of the world rectangle shown at these reference pixels.
        Vec2 lowerLeft, upperRight;
    };
    const Case cases[] = {
        // As wide as the screen rectangle: it fills it across, centred up and down.
        {{-1, -2, 4, 2}, {60, 300, 600, 600}, {60, 750}, {660, 450}},
        // As tall: centred across.
        {{3, 5, 1, 2}, {0, 0, 720, 400}, {260, 400}, {460, 0}},
        // Exactly its shape, off the middle of the screen.
        {{-1.263f, -1.566f, 3.17f, 4.1f}, {100, 700, 317, 410}, {100, 1110}, {417, 700}},
    };
    for (const Case& c : cases) {
        cam.frame(c.world, c.screen);
        const Vec2 ll = cam.worldToScreenPoint(s.display, {c.world.x, c.world.y, 0});
        const Vec2 ur = cam.worldToScreenPoint(s.display, {c.world.x + c.world.w, c.world.y + c.world.h, 0});
        EXPECT_NEAR(ll.x, onWindow(c.lowerLeft).x, 1e-2f);
        EXPECT_NEAR(ll.y, onWindow(c.lowerLeft).y, 1e-2f);
        EXPECT_NEAR(ur.x, onWindow(c.upperRight).x, 1e-2f);
        EXPECT_NEAR(ur.y, onWindow(c.upperRight).y, 1e-2f);
        const Vec3 back = cam.screenToWorldPoint(s.display, ll);
        EXPECT_NEAR(back.x, c.world.x, 1e-4f);
        EXPECT_NEAR(back.y, c.world.y, 1e-4f);
    }
    EXPECT_THROW(cam.frame({0, 0, 0, 1}, {0, 0, 720, 1280}), Error);
}

// A sprite passing through a frame shows only inside its clip rectangle; sprites
// without one, drawn after it, are not clipped by it.
TEST(SpriteRenderer, DrawsOnlyInsideItsClipRectangle) {
    HeadlessStage s(180, 320);
    SceneObject& camObj = s.engine.createObject("cam");
    Camera& cam = camObj.addComponent<Camera>();
    cam.setOrthographicSize(1.0f);  // 320 px tall: 160 px per unit, the world's origin at 90, 160
    cam.setBackgroundColor(Color::black());
    camObj.transform().setLocalPosition({0, 0, -10});
    auto white = Sprite::load(fixture("white.svg"), 1.0f);
    // 1 x 1 unit at the origin; the clip keeps its right half and its top quarter less.
    SceneObject& clipped = piece(s.engine, "clipped", {0, 0, 0}, 1.0f, 0, white);
    clipped.getComponent<SpriteRenderer>()->setColor(Color::hex(0x00ff00));
    clipped.getComponent<SpriteRenderer>()->setClip({0.0f, -1.0f, 2.0f, 1.25f});
    SceneObject& free = piece(s.engine, "free", {0, -0.75f, 0}, 0.25f, 1, white);
    free.getComponent<SpriteRenderer>()->setColor(Color::hex(0xff0000));
    // Wholly outside its clip: nothing of it shows.
    SceneObject& hidden = piece(s.engine, "hidden", {0, 0.75f, 0}, 0.25f, 2, white);
    hidden.getComponent<SpriteRenderer>()->setColor(Color::hex(0x0000ff));
    hidden.getComponent<SpriteRenderer>()->setClip({-1.0f, -1.0f, 2.0f, 1.0f});
    Picture shot = captureAfterFrame(s, camObj);
    const Picture::Rgb green{0, 255, 0}, black{0, 0, 0}, red{255, 0, 0};
    EXPECT_EQ(shot.at(130, 150), green);  // inside the sprite and the clip
    EXPECT_EQ(shot.at(50, 150), black);   // the sprite's left half, outside the clip
    EXPECT_EQ(shot.at(130, 100), black);  // its top quarter, above the clip
    EXPECT_EQ(shot.at(130, 125), green);  // just under the clip's top (0.25 units: 40 px above the middle)
    EXPECT_EQ(shot.at(90, 280), red);     // outside that clip, drawn after it: whole
    EXPECT_EQ(shot.at(90, 40), black);    // the hidden one
}

TEST(ScreenCapture, ShowsSpriteColourAndOrder) {
    HeadlessStage s(180, 320);
    SceneObject& camObj = s.engine.createObject("cam");
    Camera& cam = camObj.addComponent<Camera>();
    cam.setOrthographicSize(1.0f);  // 320 px tall: 160 px per unit
    cam.setBackgroundColor(Color::black());
    camObj.transform().setLocalPosition({0, 0, -10});
    auto white = Sprite::load(fixture("white.svg"), 1.0f);
    SceneObject& a = piece(s.engine, "a", {0, 0, 0}, 0.5f, 1, white);
    a.getComponent<SpriteRenderer>()->setColor(Color::hex(0x00ff00));
    SceneObject& b = piece(s.engine, "b", {0.25f, 0, 0}, 0.5f, 0, white);
    b.getComponent<SpriteRenderer>()->setColor(Color::hex(0xff0000));
    Picture shot = captureAfterFrame(s, camObj);
    ASSERT_EQ(shot.width, 180);
    ASSERT_EQ(shot.height, 320);
    EXPECT_EQ(shot.at(90, 160), (Picture::Rgb{0, 255, 0}));   // green drawn over red
    EXPECT_EQ(shot.at(150, 160), (Picture::Rgb{255, 0, 0}));  // red where green is not
    EXPECT_EQ(shot.at(10, 10), (Picture::Rgb{0, 0, 0}));
    // A region from the lower-left corner.
    Picture corner = ScreenCapture::readPixels(s.display, {0, 0, 20, 10});
    EXPECT_EQ(corner.width, 20);
    EXPECT_EQ(corner.height, 10);
}

TEST(Picture, SavesAsPngAndRefusesABadPath) {
    Picture p(4, 2);
    p.rgb[0] = 255;
    const std::string path = ::testing::TempDir() + "/render-test.png";
    EXPECT_TRUE(p.savePng(path));
    auto back = Texture::load(path);
    EXPECT_EQ(back->naturalWidth(), 4);
    EXPECT_EQ(back->naturalHeight(), 2);
    EXPECT_FALSE(p.savePng("/nonexistent-folder/x.png"));
}

TEST(Texture, SvgAtTwoSizesGivesTwoSharpRasters) {
    auto t = Texture::load(fixture("target.svg"));
    ASSERT_TRUE(t->isVector());
    EXPECT_EQ(t->naturalWidth(), 20);
    EXPECT_EQ(t->naturalHeight(), 10);
    std::string svg;
    {
        std::ifstream in(fixture("target.svg"));
        svg.assign(std::istreambuf_iterator<char>(in), {});
    }
    for (int w : {40, 400}) {
        engine::SurfaceHandle s = Texture::rasteriseSvg(svg, w, w / 2);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->w, w);
        EXPECT_EQ(s->h, w / 2);
        // Sharp: the red/blue edge falls within a pixel of the middle.
        engine::SurfaceHandle argb(SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_ARGB8888, 0));
        auto px = [&](int x) {
            return reinterpret_cast<Uint32*>(static_cast<Uint8*>(argb->pixels) + (w / 4) * argb->pitch)[x];
        };
        EXPECT_EQ(px(w / 2 - 2) & 0xffffff, 0xff0000u);
        EXPECT_EQ(px(w / 2 + 1) & 0xffffff, 0x0000ffu);
    }
    EXPECT_THROW(Texture::fromSvg("<svg nonsense"), Error);
}

TEST(Texture, RasterFollowsTheShownSize) {
    HeadlessStage s;
    auto t = Texture::load(fixture("target.svg"));
    ASSERT_NE(t->textureFor(s.display.renderer(), 40, 20), nullptr);
    EXPECT_EQ(t->rasterWidth(), 40);
    ASSERT_NE(t->textureFor(s.display.renderer(), 42, 21), nullptr);
    EXPECT_EQ(t->rasterWidth(), 40);  // a small change keeps the raster
    ASSERT_NE(t->textureFor(s.display.renderer(), 160, 80), nullptr);
    EXPECT_EQ(t->rasterWidth(), 160);
}

// SDL frees a renderer's textures with it, and the next renderer may come back at the
// same address: what was made on the first is neither freed again nor handed out on
// the second (AddressSanitizer sees either).
TEST(Texture, OutlivesItsRendererAndServesTheNextOne) {
    auto vector = Texture::load(fixture("target.svg"));
    auto bitmap = Texture::fromPicture(Picture(8, 4));
    {
        HeadlessStage first;
        ASSERT_NE(vector->textureFor(first.display.renderer(), 40, 20), nullptr);
        ASSERT_NE(bitmap->textureFor(first.display.renderer(), 8, 4), nullptr);
    }
    HeadlessStage second;
    SDL_Renderer* r = second.display.renderer();
    for (Texture* t : {vector.get(), bitmap.get()}) {
        SDL_Texture* made = t->textureFor(r, 40, 20);
        ASSERT_NE(made, nullptr);
        int w = 0;
        EXPECT_EQ(SDL_QueryTexture(made, nullptr, nullptr, &w, nullptr), 0);
        EXPECT_EQ(w, t == bitmap.get() ? 8 : 40);
    }
    // Both outlive the second renderer too.
}

TEST(Tween, ExponentialEaseInOut) {
    EXPECT_EQ(easeValue(Ease::kInOutExpo, 0.0f), 0.0f);
    EXPECT_NEAR(easeValue(Ease::kInOutExpo, 0.5f), 0.5f, 1e-6f);
    EXPECT_EQ(easeValue(Ease::kInOutExpo, 1.0f), 1.0f);
    EXPECT_LT(easeValue(Ease::kInOutExpo, 0.2f), 0.01f);
    EXPECT_LT(easeValue(Ease::kInOutExpo, 1e-4f), 1e-5f);  // no jump as it starts
    EXPECT_GT(easeValue(Ease::kInOutExpo, 0.8f), 0.99f);
}

TEST(Tween, MovesAfterItsDelayAndCallsBackOnce) {
    HeadlessStage s;
    SceneObject& panel = s.engine.createObject("panel");
    panel.transform().setLocalPosition({3, 10, 1});
    int calls = 0;
    Tween::moveY(panel, 20, 1.0f, 0.5f, [&] { ++calls; });
    const float dt = 0.05f;
    for (int i = 0; i < 10; ++i) s.engine.step(dt);  // 0.5 s: the delay
    EXPECT_NEAR(panel.transform().localPosition().y, 10.0f, 1e-4f);
    for (int i = 0; i < 10; ++i) s.engine.step(dt);  // half-way through the motion
    EXPECT_NEAR(panel.transform().localPosition().y, 15.0f, 0.01f);
    EXPECT_FLOAT_EQ(panel.transform().localPosition().x, 3.0f);
    EXPECT_EQ(calls, 0);
    for (int i = 0; i < 10; ++i) s.engine.step(dt);
    EXPECT_FLOAT_EQ(panel.transform().localPosition().y, 20.0f);
    EXPECT_FLOAT_EQ(panel.transform().localPosition().z, 1.0f);
    EXPECT_EQ(calls, 1);
    for (int i = 0; i < 10; ++i) s.engine.step(dt);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(s.stage.tweens().running(), 0u);
}

TEST(Tween, EndsWithItsObject) {
    HeadlessStage s;
    SceneObject& panel = s.engine.createObject("panel");
    int calls = 0;
    Tween::moveY(panel, 20, 0.2f, 0, [&] { ++calls; });
    s.engine.destroy(panel);
    for (int i = 0; i < 30; ++i) s.engine.step(1.0f / 60);
    EXPECT_EQ(calls, 0);
}

TEST(Animator, ScalePulseReturnsToTheRestingScale) {
    HeadlessStage s;
    SceneObject& p = s.engine.createObject("dau 0_0");
    p.transform().setLocalScale({0.38f, 0.38f, 0.38f});
    auto& anim = p.addComponent<Animator>();
    anim.addState("Scale", AnimationClip::pulse(1.25f, 0.25f));
    s.engine.step(1.0f / 60);
    anim.play("Scale");
    for (int i = 0; i < 6; ++i) s.engine.step(1.0f / 60);
    EXPECT_GT(p.transform().localScale().x, 0.40f);
    anim.play("Scale");  // restarts from the same resting scale
    for (int i = 0; i < 30; ++i) s.engine.step(1.0f / 60);
    EXPECT_FALSE(anim.isPlaying());
    EXPECT_FLOAT_EQ(p.transform().localScale().x, 0.38f);
    EXPECT_FLOAT_EQ(p.transform().localScale().z, 0.38f);
    EXPECT_THROW(anim.play("Nope"), Error);
}

TEST(Animator, FadesTheSpriteColour) {
    HeadlessStage s;
    SceneObject& fx = s.engine.createObject("fx");
    auto& r = fx.addComponent<SpriteRenderer>();
    AnimationClip fade;
    fade.alpha = {{0, 1}, {0.5f, 0}};
    auto& anim = fx.addComponent<Animator>();
    anim.addState("Fade", fade);
    s.engine.step(1.0f / 60);
    anim.play("Fade");
    for (int i = 0; i < 15; ++i) s.engine.step(1.0f / 60);
    EXPECT_NEAR(r.color().a, 0.5f, 0.02f);
    for (int i = 0; i < 30; ++i) s.engine.step(1.0f / 60);
    EXPECT_FLOAT_EQ(r.color().a, 0.0f);
}

TEST(InputScript, ReadsTimesAndRejectsUnknownLines) {
    auto cmds =
        InputScript::parse("# start\nwait 1\ntap 10 20\nframes 60\nshot a_1\nat 5 back\nfocus off\n", 1.0f / 60);
    ASSERT_EQ(cmds.size(), 4u);
    EXPECT_DOUBLE_EQ(cmds[0].at, 1.0);
    EXPECT_EQ(cmds[0].verb, "tap");
    EXPECT_FLOAT_EQ(cmds[0].y, 20.0f);
    EXPECT_NEAR(cmds[1].at, 2.0, 1e-6);
    EXPECT_EQ(cmds[2].verb, "back");
    EXPECT_DOUBLE_EQ(cmds[3].at, 5.0);
    EXPECT_THROW(InputScript::parse("jump 1 2\n", 0.1f), Error);
    EXPECT_THROW(InputScript::parse("tap 1\n", 0.1f), Error);
    EXPECT_THROW(InputScript::parse("shot ../escape\n", 0.1f), Error);
    EXPECT_THROW(InputScript::parse("wait 2\nat 1 back\n", 0.1f), Error);

    // Typing: the rest of the line is the text; keys take ctrl+ and shift+.
    auto typed = InputScript::parse("type ana+fizz@example.com  x\nkey ctrl+shift+tab\nkey ctrl+v\n", 0.1f);
    ASSERT_EQ(typed.size(), 3u);
    EXPECT_EQ(typed[0].word, "ana+fizz@example.com  x");
    EXPECT_EQ(typed[1].key, Key::kTab);
    EXPECT_EQ(typed[1].modifiers, kModCtrl | kModShift);
    EXPECT_EQ(typed[2].key, Key::kV);
    EXPECT_THROW(InputScript::parse("key v\n", 0.1f), Error);
    // The keys that move the keyboard focus; Escape is the back key.
    auto moving = InputScript::parse("key up\nkey down\nkey space\nkey escape\n", 0.1f);
    ASSERT_EQ(moving.size(), 4u);
    EXPECT_EQ(moving[0].key, Key::kUp);
    EXPECT_EQ(moving[1].key, Key::kDown);
    EXPECT_EQ(moving[2].key, Key::kSpace);
    EXPECT_EQ(moving[3].verb, "back");
    EXPECT_THROW(InputScript::parse("key ctrl+escape\n", 0.1f), Error);
    EXPECT_THROW(InputScript::parse("type\n", 0.1f), Error);
}

// A script that ends on a picture: the shot is written before the run ends.
TEST(InputScript, AShotRightBeforeQuitIsWritten) {
    HeadlessStage s;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("fz-last-shot-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    struct NoEvents : FrameHost {
        void pollEvents(Engine&) override {}
    } none;
    InputScript script(none, s.display, InputScript::parse("at 0.5 shot last\nat 0.5 quit\n", 1.0f / 60),
                       folder.string());
    s.engine.addSystem(&script);
    s.engine.runFixedStep(script, 1.0f / 60);
    s.engine.removeSystem(&script);
    EXPECT_TRUE(std::filesystem::exists(folder / "last.png"));
    EXPECT_LT(s.engine.time().unscaledTime(), 0.6);
    std::filesystem::remove_all(folder);
}

TEST(Texture, SizesPassingByShareRastersAndARestingSizeGetsItsOwn) {
    HeadlessStage s;
    auto t = Texture::load(fixture("target.svg"));
    SDL_Renderer* r = s.display.renderer();
    ASSERT_NE(t->textureFor(r, 40, 20), nullptr);
    const auto before = Texture::rasterisations();
    for (int w = 40; w <= 120; w += 4) ASSERT_NE(t->textureFor(r, w, w / 2), nullptr);  // a sprite growing
    const auto growing = Texture::rasterisations() - before;
    EXPECT_LE(growing, 3u);
    for (int w = 40; w <= 120; w += 4) t->textureFor(r, w, w / 2);  // and again: nothing new
    EXPECT_EQ(Texture::rasterisations() - before, growing);
    t->textureFor(r, 40, 20);
    EXPECT_EQ(t->rasterWidth(), 40);  // the resting raster was kept
    // A size that stays gets an exact raster, even with one close enough to scale.
    for (int i = 0; i < 12; ++i) t->textureFor(r, 46, 23);
    EXPECT_EQ(t->rasterWidth(), 46);
    EXPECT_LE(t->rasterCount(), 6u);
}

// A display that keeps its frames draws again only where a frame differs from the
// one before, and shows exactly what drawing each frame whole shows: a small area
// that keeps changing, sprites that move, turn, grow and pass through a clip,
// one that goes and comes back, and frames that change nothing.
TEST(DrawList, AKeptFrameShowsWhatAWholeFrameShows) {
    constexpr int kFrames = 12;
    // Each way of drawing gets its own stage and art, so both choose the same rasters.
    std::vector<std::size_t> drawn;
    auto play = [&](bool retained, std::vector<SDL_Rect>* dirt) {
        HeadlessStage s(180, 320);
        SceneObject& camObj = s.engine.createObject("cam");
        Camera& cam = camObj.addComponent<Camera>();
        cam.setOrthographicSize(1.0f);
        cam.setBackgroundColor(Color::hex(0x203040));
        camObj.transform().setLocalPosition({0, 0, -10});
        auto target = Sprite::load(fixture("target.svg"), 1.0f);
        auto white = Sprite::load(fixture("white.svg"), 1.0f);
        piece(s.engine, "back", {0, 0, 0}, 1.6f, 0, target);
        SceneObject& pulse = piece(s.engine, "pulse", {0.2f, 0.6f, 0}, 0.2f, 1, white);
        SceneObject& mover = piece(s.engine, "mover", {-0.5f, -0.4f, 0}, 0.3f, 2, target);
        SceneObject& clipped = piece(s.engine, "clipped", {0.1f, -0.1f, 0}, 0.5f, 3, white);
        clipped.getComponent<SpriteRenderer>()->setClip({0.0f, -0.5f, 0.5f, 0.6f});
        clipped.getComponent<SpriteRenderer>()->setColor({1, 0.5f, 0, 0.7f});
        s.display.setRetained(retained);
        EXPECT_EQ(s.display.retained(), retained);
        std::vector<Picture> shots;
        for (int i = 0; i < kFrames; ++i) {
            // 0-4: only the small one fades; 5-8: the mover and the clipped one too; 9-11: still.
            const int f = std::min(i, 8);
            pulse.getComponent<SpriteRenderer>()->setColor({1, 1, 1, 0.4f + 0.1f * static_cast<float>(f % 5)});
            const int m = std::max(0, f - 4);
            mover.transform().setLocalPosition({-0.5f + 0.13f * static_cast<float>(m), -0.4f, 0});
            mover.transform().setLocalRotation(17.0f * static_cast<float>(m));
            const float k = 0.3f + 0.04f * static_cast<float>(m);
            mover.transform().setLocalScale({k, k, k});
            clipped.setActive(f != 6);
            shots.push_back(captureAfterFrame(s, camObj));
            if (dirt) dirt->push_back(s.display.drawList()->lastDirty());
            if (dirt) drawn.push_back(s.display.drawList()->lastDrawn());
        }
        return shots;
    };
    const std::vector<Picture> whole = play(false, nullptr);
    std::vector<SDL_Rect> dirt;
    const std::vector<Picture> kept = play(true, &dirt);
    for (int i = 0; i < kFrames; ++i) {
        const auto n = static_cast<std::size_t>(i);
        ASSERT_EQ(kept[n].rgb.size(), whole[n].rgb.size());
        std::size_t differ = 0;
        for (std::size_t p = 0; p < kept[n].rgb.size(); ++p) differ += kept[n].rgb[p] != whole[n].rgb[p];
        EXPECT_EQ(differ, 0u) << "frame " << i;
    }
    // The first frame is drawn whole, the fading one alone is a small area, the still
    // ones draw nothing. Once the fading one has changed twice, what lies under it is
    // put back as kept: only the fading one is drawn again.
    EXPECT_EQ(dirt[0].w * dirt[0].h, 180 * 320);
    for (int i = 1; i <= 4; ++i)
        EXPECT_LT(dirt[static_cast<std::size_t>(i)].w * dirt[static_cast<std::size_t>(i)].h, 180 * 320 / 8);
    for (int i = 2; i <= 4; ++i) EXPECT_EQ(drawn[static_cast<std::size_t>(i)], 1u) << "frame " << i;
    for (int i = 9; i < kFrames; ++i)
        EXPECT_EQ(dirt[static_cast<std::size_t>(i)].w * dirt[static_cast<std::size_t>(i)].h, 0);
}

// A sprite growing past the art's own size (a burst as it fades, up to two and a
// half times) is drawn from a raster of that size, scaled; once it rests at a size,
// that size gets its own.
TEST(Texture, AGrowingSizeIsRasterisedAtMostAtTheArtsOwnSize) {
    HeadlessStage s;
    auto t = Texture::load(fixture("target.svg"));
    SDL_Renderer* r = s.display.renderer();
    const int own = t->naturalWidth();
    int largest = 0;
    for (int w = own / 2; w <= own * 5 / 2; w = w * 11 / 10) {
        ASSERT_NE(t->textureFor(r, w, w / 2), nullptr);
        largest = std::max(largest, t->rasterWidth());
    }
    EXPECT_LE(largest, own);
    for (int i = 0; i < 12; ++i) t->textureFor(r, own * 3, own * 3 / 2);
    EXPECT_EQ(t->rasterWidth(), own * 3);
}

// A screen that comes up after a quiet spell (no rasterisation for a while) first
// lets go of the rasters no frame drew lately; what is drawn again comes back at the
// size it rested at, and what was drawn lately stays.
TEST(Texture, ANewScreenLetsGoOfRastersNotDrawnLately) {
    HeadlessStage s;
    SDL_Renderer* r = s.display.renderer();
    auto gone = Texture::load(fixture("target.svg"));
    auto shown = Texture::load(fixture("white.svg"));
    auto next = Texture::load(fixture("target.svg"));
    for (int i = 0; i < 12; ++i) ASSERT_NE(gone->textureFor(r, 46, 23), nullptr);  // at rest at 46
    ASSERT_NE(shown->textureFor(r, 30, 30), nullptr);
    ASSERT_EQ(gone->rasterWidth(), 46);
    // Frames go by drawing only one of them, then a new picture is rasterised.
    for (std::uint64_t f = 0; f < Texture::kQuietFrames; ++f) {
        Texture::frameBegins();
        ASSERT_NE(shown->textureFor(r, 30, 30), nullptr);
    }
    const auto before = Texture::rasterisations();
    ASSERT_NE(next->textureFor(r, 40, 20), nullptr);
    EXPECT_EQ(gone->rasterCount(), 0u);
    EXPECT_EQ(shown->rasterCount(), 1u);
    EXPECT_EQ(next->rasterCount(), 1u);
    // Drawn again, at the size it rested at, pixel for pixel.
    Texture::frameBegins();
    ASSERT_NE(gone->textureFor(r, 46, 23), nullptr);
    EXPECT_EQ(gone->rasterWidth(), 46);
    EXPECT_EQ(gone->rasterHeight(), 23);
    EXPECT_EQ(Texture::rasterisations() - before, 2u);
    // Rasterisations close together let go of nothing, however old a raster is.
    for (std::uint64_t f = 0; f < Texture::kIdleFrames * 2; ++f) Texture::frameBegins();
    ASSERT_NE(next->textureFor(r, 120, 60), nullptr);
    EXPECT_EQ(shown->rasterCount(), 1u);
    // Asked outright, all but what this frame drew go, and their bytes are counted.
    EXPECT_EQ(Texture::releaseUndrawn(Texture::kIdleFrames), (46u * 23u + 30u * 30u + 40u * 20u) * 4u);
    EXPECT_EQ(gone->rasterCount() + shown->rasterCount(), 0u);
    EXPECT_EQ(next->rasterCount(), 1u);
    EXPECT_EQ(next->rasterWidth(), 120);
}

// On the software renderer a raster is copied into a texture made before it: the
// texture holds the rasteriser's pixels exactly, translucent edges and all, and is
// the streaming, blended kind the engine's scaled copy reads.
TEST(Texture, ARasterHoldsExactlyTheRasterisersPixels) {
    const std::string svg =
        R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20"><defs><linearGradient id="g">)svg"
        R"svg(<stop offset="0" stop-color="#ff8000" stop-opacity="0.3"/><stop offset="1" stop-color="#2040ff"/>)svg"
        R"svg(</linearGradient></defs><circle cx="20" cy="10" r="9" fill="url(#g)"/></svg>)svg";
    HeadlessStage s;
    auto t = Texture::fromSvg(svg);
    SDL_Texture* tex = t->textureFor(s.display.renderer(), 50, 25);
    ASSERT_NE(tex, nullptr);
    ASSERT_EQ(t->rasterWidth(), 50);
    engine::SurfaceHandle made = Texture::rasteriseSvg(svg, 50, 25);
    engine::SurfaceHandle want(SDL_ConvertSurfaceFormat(made.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    ASSERT_NE(want, nullptr);
    Uint32 format = 0;
    int access = 0, w = 0, h = 0;
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    ASSERT_EQ(SDL_QueryTexture(tex, &format, &access, &w, &h), 0);
    EXPECT_EQ(format, static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888));
    EXPECT_EQ(access, SDL_TEXTUREACCESS_STREAMING);
    ASSERT_EQ(SDL_GetTextureBlendMode(tex, &blend), 0);
    EXPECT_EQ(blend, SDL_BLENDMODE_BLEND);
    ASSERT_EQ(w, 50);
    ASSERT_EQ(h, 25);
    void* pixels = nullptr;
    int pitch = 0;
    ASSERT_EQ(SDL_LockTexture(tex, nullptr, &pixels, &pitch), 0);
    int differ = 0, translucent = 0;
    for (int y = 0; y < h; ++y) {
        const auto* got = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(pixels) + y * pitch);
        const auto* ref = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(want->pixels) + y * want->pitch);
        for (int x = 0; x < w; ++x) {
            differ += got[x] != ref[x];
            translucent += (ref[x] >> 24) > 0 && (ref[x] >> 24) < 255;
        }
    }
    SDL_UnlockTexture(tex);
    EXPECT_EQ(differ, 0);
    EXPECT_GT(translucent, 50);
}

// A picture's own size is read off its root element where it is stated in whole
// pixels and learnt from the rasteriser otherwise: the two agree in every form.
TEST(Texture, OwnSizeIsTheRasterisersInEveryForm) {
    const char* roots[] = {
        R"(width="40" height="20")",    R"(width="40px" height = '20px' viewBox="0 0 8 4")",
        R"(viewBox="0 0 30 10")",       R"(stroke-width="7" height="10" viewBox="0 0 30 10")",
        R"(width="12.5" height="6.2")", R"(width="1in" height="48pt")",
    };
    for (const char* root : roots) {
        const std::string text = std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" ") + root +
                                 R"(><rect x="0" y="0" width="30" height="10" fill="#ff0000"/></svg>)";
        SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
        engine::SurfaceHandle s(IMG_LoadSizedSVG_RW(rw, 0, 0));
        SDL_RWclose(rw);
        ASSERT_NE(s, nullptr) << root;
        const auto t = Texture::fromSvg(text);
        EXPECT_EQ(t->naturalWidth(), s->w) << root;
        EXPECT_EQ(t->naturalHeight(), s->h) << root;
    }
}

// A smooth picture that declares a coarser raster is rasterised that much smaller
// than shown and drawn scaled over the whole shown area; any other declaration, or
// one off the root element, leaves the raster at the shown size.
TEST(Texture, ASmoothPictureIsRasterisedAtTheShareItDeclares) {
    auto svg = [](const std::string& rootExtra, const std::string& childExtra = "") {
        return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\" " + rootExtra +
               "><rect width=\"40\" height=\"20\" fill=\"#00ff00\" " + childExtra + "/></svg>";
    };
    const struct {
        std::string text;
        float scale;
    } cases[] = {
        {svg("data-raster-scale=\"0.25\""), 0.25f},
        {svg("data-raster-scale='0.5'"), 0.5f},
        {svg(""), 1.0f},
        {svg("data-raster-scale=\"2\""), 1.0f},
        {svg("data-raster-scale=\"0\""), 1.0f},
        {svg("data-raster-scale=\"a quarter\""), 1.0f},
        {svg("data-raster-scale=\"0.25x\""), 1.0f},
        {svg("", "data-raster-scale=\"0.25\""), 1.0f},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(Texture::fromSvg(c.text)->rasterScale(), c.scale) << c.text;

    HeadlessStage s;
    SDL_Renderer* r = s.display.renderer();
    auto t = Texture::fromSvg(cases[0].text);
    for (int i = 0; i < 12; ++i) ASSERT_NE(t->textureFor(r, 160, 80), nullptr);
    EXPECT_EQ(t->rasterWidth(), 40);
    EXPECT_EQ(t->rasterHeight(), 20);
    EXPECT_EQ(t->rasterCount(), 1u);
    // Drawn at 160 x 80, the quarter-size raster covers all of it.
    auto sprite = std::make_shared<Sprite>("smooth", t, RectF{0, 0, 40, 20}, Vec2{0.5f, 0.5f}, 40.0f);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SpriteDraw::draw(r, *sprite, {10, 10, 160, 80}, Color{1, 1, 1, 1}, 0, 0, 1, 1, 0.0, {}, false, false, {});
    Picture shot = ScreenCapture::captureScreen(s.display);
    EXPECT_EQ(shot.at(11, 11), (Picture::Rgb{0, 255, 0}));
    EXPECT_EQ(shot.at(168, 88), (Picture::Rgb{0, 255, 0}));
    EXPECT_EQ(shot.at(172, 92), (Picture::Rgb{0, 0, 0}));
}

// The picture shown by texture, copied unscaled onto a cleared screen.
Picture shown(HeadlessStage& s, SDL_Texture* texture, int w, int h) {
    SDL_Renderer* r = s.display.renderer();
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    const SDL_Rect at{0, 0, w, h};
    SDL_RenderCopy(r, texture, nullptr, &at);
    return ScreenCapture::captureScreen(s.display);
}

// A picture drawn out of its aspect (a card drawn as a bar) gets one raster, of the
// shape shown, drawn in that shape by the rasteriser: no raster of its own aspect,
// which would be that much larger than what is shown.
TEST(Texture, AStretchedPictureGetsOneRasterOfTheShapeShown) {
    const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)"
                            R"(<rect width="100" height="50" fill="#ff0000"/>)"
                            R"(<rect y="50" width="100" height="50" fill="#0000ff"/></svg>)";
    HeadlessStage s(320, 120);
    SDL_Renderer* r = s.display.renderer();
    auto t = Texture::fromSvg(svg);
    const auto before = Texture::rasterisations();
    SDL_Texture* tex = nullptr;
    for (int i = 0; i < 12; ++i) ASSERT_NE(tex = t->textureFor(r, 300, 60), nullptr);
    EXPECT_EQ(Texture::rasterisations() - before, 1u);
    EXPECT_EQ(t->rasterWidth(), 300);
    EXPECT_EQ(t->rasterHeight(), 60);
    const Picture shot = shown(s, tex, 300, 60);
    EXPECT_EQ(shot.at(150, 28), (Picture::Rgb{255, 0, 0}));
    EXPECT_EQ(shot.at(150, 31), (Picture::Rgb{0, 0, 255}));
    EXPECT_EQ(shot.at(299, 59), (Picture::Rgb{0, 0, 255}));
    // At its own aspect it is not drawn from the stretched raster.
    for (int i = 0; i < 12; ++i) ASSERT_NE(t->textureFor(r, 100, 100), nullptr);
    EXPECT_EQ(t->rasterWidth(), 100);
    EXPECT_EQ(t->rasterHeight(), 100);
}

// A raster too large to hold twice (the rasteriser's picture beside the texture made
// from it) is made band by band into its texture. It shows what the whole raster
// shows across the bands' edges, at the picture's aspect or stretched, whatever its
// root says of its view box. (A long diagonal stroke is left out: the rasteriser puts
// its edge up to a pixel apart when the view box is moved, whole raster or not.)
TEST(Texture, ARasterMadeInBandsShowsWhatAWholeOneShows) {
    const std::string body =
        R"(<defs><linearGradient id="g" gradientUnits="userSpaceOnUse" x1="0" y1="0" x2="0" y2="100">)"
        R"(<stop offset="0" stop-color="#ff8000"/><stop offset="1" stop-color="#2040ff"/></linearGradient></defs>)"
        R"svg(<rect width="100" height="100" fill="url(#g)"/>)svg"
        R"(<circle cx="50" cy="50" r="40" fill="#ffffff" fill-opacity="0.5" stroke="#000000" stroke-width="3"/>)"
        R"(<rect y="33.1" width="100" height="0.7" fill="#00ff00"/>)"
        "</svg>";
    const struct {
        const char* root;
        int w, h;
    } cases[] = {
        {R"(width="400" height="400" viewBox="0 0 100 100")", 400, 400},
        {R"(width="400" height="400" viewBox="0,0,100,100")", 640, 420},
        {R"(width="100" height="100")", 500, 500},
        {R"(viewBox="-10 -10 120 120" width="120" height="120")", 480, 480},
    };
    HeadlessStage s(640, 500);
    for (const auto& c : cases) {
        const std::string svg = std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" )") + c.root + ">" + body;
        auto t = Texture::fromSvg(svg);
        SDL_Texture* banded = t->textureFor(s.display.renderer(), c.w, c.h);
        ASSERT_NE(banded, nullptr) << c.root;
        ASSERT_EQ(t->rasterWidth(), c.w);
        ASSERT_EQ(t->rasterHeight(), c.h);
        const Picture a = shown(s, banded, c.w, c.h);
        engine::SurfaceHandle whole = Texture::rasteriseSvg(svg, c.w, c.h);
        ASSERT_NE(whole, nullptr);
        engine::TextureHandle wholeTexture = engine::TextureHandle::fromSurface(s.display.renderer(), whole.get());
        const Picture b = shown(s, wholeTexture.get(), c.w, c.h);
        int worst = 0, worstX = 0, worstY = 0;
        for (int y = 0; y < c.h; ++y) {
            for (int x = 0; x < c.w; ++x) {
                const Picture::Rgb p = a.at(x, y), q = b.at(x, y);
                const int d = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
                if (d > worst) {
                    worst = d;
                    worstX = x;
                    worstY = y;
                }
            }
        }
        EXPECT_LE(worst, 4) << c.root << " at " << worstX << "," << worstY;
    }
}

// The software renderer's scaled copies are drawn by the engine on the window's
// pixels; what they show must be what SDL's own scaled copy shows, over a background
// with edges, for a picture with clear, soft and opaque parts.
TEST(ScaledCopy, ShowsWhatSdlsOwnScaledCopyShows) {
    HeadlessStage s(160, 120);
    SDL_Renderer* r = s.display.renderer();
    constexpr int kW = 37, kH = 23;
    SurfaceHandle art(SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888));
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const Uint32 a = x < 3 ? 0 : (x > 30 ? 255 : static_cast<Uint32>(x * 8 + y * 3) & 0xff);
            const Uint32 c =
                0x00ffffffu & (0x4080c0u * static_cast<Uint32>(x + 1) + 0x301010u * static_cast<Uint32>(y));
            static_cast<Uint32*>(art->pixels)[y * kW + x] = a << 24 | c;
        }
    }
    TextureHandle ours = TextureHandle::fromSurface(r, art.get());
    TextureHandle theirs(r, SDL_CreateTextureFromSurface(r, art.get()));
    SDL_SetTextureBlendMode(theirs.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(theirs.get(), SDL_ScaleModeLinear);
    ASSERT_TRUE(ours && theirs);

    auto background = [&] {
        SDL_RenderSetClipRect(r, nullptr);
        SDL_SetRenderDrawColor(r, 20, 40, 200, 255);
        SDL_RenderClear(r);
        const SDL_Rect stripe{0, 30, 160, 25};
        SDL_SetRenderDrawColor(r, 240, 200, 10, 255);
        SDL_RenderFillRect(r, &stripe);
    };
    auto read = [&] {
        std::vector<Uint32> px(160 * 120);
        SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), 160 * 4);
        return px;
    };
    struct Case {
        const char* what;
        SDL_FRect dst;
        SDL_Color mod;
        bool part;
        SDL_Rect clip;
    };
    const Case cases[] = {
        {"grown", {10.5f, 12.7f, 90.4f, 61.9f}, {255, 255, 255, 255}, false, {}},
        {"shrunk and squashed", {40, 20, 20, 9}, {255, 255, 255, 255}, false, {}},
        // Eight taps just within and just beyond eight source pixels: both ways of fetching them.
        {"grown a little", {7.3f, 60.2f, 41, 25}, {255, 255, 255, 255}, false, {}},
        {"shrunk a little", {90.6f, 3.4f, 33, 20}, {255, 255, 255, 255}, false, {}},
        {"tinted and faded", {5, 5, 120, 80}, {255, 128, 60, 140}, false, {}},
        {"half off the window", {-30.2f, 70, 80, 60}, {255, 255, 255, 200}, false, {}},
        {"clipped", {10, 10, 140, 100}, {255, 255, 255, 255}, false, {30, 20, 50, 40}},
        {"part of the picture", {60, 40, 70, 50}, {200, 255, 255, 230}, true, {}},
    };
    const SDL_Rect part{5, 4, 20, 13};
    background();
    const std::vector<Uint32> bare = read();
    for (const Case& c : cases) {
        // A clipped copy shows the part of the unclipped one within the clip (SDL's own
        // scales the clipped part anew, so its picture shifts as the clip moves).
        background();
        SDL_SetTextureColorMod(theirs.get(), c.mod.r, c.mod.g, c.mod.b);
        SDL_SetTextureAlphaMod(theirs.get(), c.mod.a);
        SDL_RenderCopyF(r, theirs.get(), c.part ? &part : nullptr, &c.dst);
        std::vector<Uint32> want = read();
        for (int i = 0; c.clip.w > 0 && i < 160 * 120; ++i) {
            const SDL_Point p{i % 160, i / 160};
            if (!SDL_PointInRect(&p, &c.clip)) want[static_cast<std::size_t>(i)] = bare[static_cast<std::size_t>(i)];
        }
        background();
        if (c.clip.w > 0) SDL_RenderSetClipRect(r, &c.clip);
        ASSERT_TRUE(softwareScaledCopy(r, ours.get(), c.part ? &part : nullptr, c.dst, c.mod)) << c.what;
        const std::vector<Uint32> got = read();
        int worst = 0;
        long total = 0;
        for (std::size_t i = 0; i < got.size(); ++i) {
            for (int k = 0; k < 24; k += 8) {
                const int d =
                    std::abs(static_cast<int>((got[i] >> k) & 0xff) - static_cast<int>((want[i] >> k) & 0xff));
                worst = std::max(worst, d);
                total += d;
            }
        }
        EXPECT_LE(worst, 12) << c.what;
        EXPECT_LT(static_cast<double>(total) / static_cast<double>(got.size() * 3), 0.5) << c.what;
    }
    SDL_RenderSetClipRect(r, nullptr);
    // Unscaled copies, and textures whose pixels cannot be read, stay SDL's.
    EXPECT_FALSE(softwareScaledCopy(r, ours.get(), nullptr, {3, 3, kW, kH}, {255, 255, 255, 100}));
    EXPECT_FALSE(softwareScaledCopy(r, theirs.get(), nullptr, {3, 3, 80, 50}, {255, 255, 255, 255}));
}
