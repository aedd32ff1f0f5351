#include "platform/ui/UiFactory.h"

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
    Button& b = img.gameObject().addComponent<Button>();
    if (!caption.empty()) {
        SceneObject& label = stretched(e, img.gameObject(), "Text", 8, 14, 8, 8);
        Text& t = label.addComponent<Text>(std::move(caption), fontSize);
        t.setAlignment(TextAnchor::kMiddleCenter);
        t.setFontStyle(kFontBold);
        t.setOutline(2.5f);
    }
    return b;
}

}  // namespace engine::ui
