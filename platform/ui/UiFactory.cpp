/*
 * Builds UI elements from scene objects and components, the larger builders resting on the smaller
 * ones. rect() and stretched() create a child with its RectTransform, image() and text() add a
 * graphic to it, and button() and textField() assemble several objects and return the main
 * component. Apart from canvas(), which creates its object without a parent, each builder attaches
 * its result to the given parent.
 */
#include "platform/ui/UiFactory.h"

#include "platform/ui/RectMask2D.h"
#include "platform/ui/TextFieldCaret.h"

namespace engine::ui {

SceneObject& canvas(Engine& e, std::string name, int sortingOrder) {
    SceneObject& o = e.createObject(std::move(name));
    o.addComponent<RectTransform>();
    o.addComponent<Canvas>().setSortingOrder(sortingOrder);
    return o;
}

SceneObject& rect(Engine& e, SceneObject& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size) {
    SceneObject& o = e.createObject(std::move(name), &parent);
    o.addComponent<RectTransform>().place(anchor, position, size);
    return o;
}

SceneObject& stretched(Engine& e, SceneObject& parent, std::string name, float l, float b, float r, float t) {
    SceneObject& o = e.createObject(std::move(name), &parent);
    o.addComponent<RectTransform>().stretch(l, b, r, t);
    return o;
}

Image& image(Engine& e, SceneObject& parent, std::string name, std::shared_ptr<Sprite> sprite, Vec2 anchor,
             Vec2 position, Vec2 size) {
    SceneObject& o = rect(e, parent, std::move(name), anchor, position, size);
    return o.addComponent<Image>(std::move(sprite));
}

Text& text(Engine& e, SceneObject& parent, std::string name, std::string content, float fontSize, Vec2 anchor,
           Vec2 position, Vec2 size, TextAnchor alignment) {
    SceneObject& o = rect(e, parent, std::move(name), anchor, position, size);
    Text& t = o.addComponent<Text>(std::move(content), fontSize);
    t.setAlignment(alignment);
    return t;
}

Button& button(Engine& e, SceneObject& parent, std::string name, std::shared_ptr<Sprite> sprite, Vec2 anchor,
               Vec2 position, Vec2 size, std::string caption, float fontSize) {
    Image& img = image(e, parent, std::move(name), std::move(sprite), anchor, position, size);
    // The button shares the image's object, so both use one rectangle. An empty caption creates no
    // label object.
    Button& b = img.gameObject().addComponent<Button>();
    if (!caption.empty()) {
        // The larger bottom inset raises the caption: on a button 100 high, the label spans 14 to
        // 92 and its middle is 53 rather than 50.
        SceneObject& label = stretched(e, img.gameObject(), "Text", 8, 14, 8, 8);
        Text& t = label.addComponent<Text>(std::move(caption), fontSize);
        t.setAlignment(TextAnchor::kMiddleCenter);
        t.setFontStyle(kFontBold);
        t.setOutline(2.5f);
    }
    return b;
}

TextField& textField(Engine& e, SceneObject& parent, std::string name, std::shared_ptr<Sprite> background, Vec2 anchor,
                     Vec2 position, Vec2 size, float fontSize, float padding) {
    Image& box = image(e, parent, std::move(name), std::move(background), anchor, position, size);
    SceneObject& root = box.gameObject();
    TextField& field = root.addComponent<TextField>();
    // A 400 by 60 field with padding 20 leaves a viewport of 360 by 52. The mask clips the labels
    // below it, not the background on the root.
    SceneObject& viewport = stretched(e, root, "Viewport", padding, 4, padding, 4);
    viewport.addComponent<RectMask2D>();
    auto label = [&](std::string labelName, Color colour) -> Text& {
        Text& t = stretched(e, viewport, std::move(labelName)).addComponent<Text>("", fontSize);
        t.setAlignment(TextAnchor::kMiddleLeft);
        // The field scrolls long text sideways, which needs it kept on one line.
        t.setWrap(false);
        t.setColor(colour);
        return t;
    };
    const Color ink = Color::hex(0x202020);
    Text& placeholder = label("Placeholder", {ink.r, ink.g, ink.b, 0.5f});
    Text& text = label("Text", ink);
    // With no insets, the caret's rectangle equals the label's, which the field's marks are
    // measured from; as the label's child, it also follows the label when it moves.
    stretched(e, text.gameObject(), "Caret").addComponent<TextFieldCaret>(&field);
    // Called last because both labels and the viewport must exist; stretched() has already given
    // the viewport its RectTransform.
    field.setParts(&text, &placeholder, viewport.getComponent<RectTransform>());
    return field;
}

}  // namespace engine::ui
