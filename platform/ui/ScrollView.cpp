/*
 * Holds one position and converts it to and from distances. Drags, the wheel and scrollBy() divide
 * a distance by travel() to change the position; sync() multiplies it back to place the content.
 * The view updates its bar with notify off, so the bar's handler does not call back into the view.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollBar.h"

namespace engine {

RectTransform* ScrollView::viewport() const {
    return viewport_ ? viewport_ : gameObject().getComponent<RectTransform>();
}

void ScrollView::setVerticalScrollBar(ScrollBar* bar) {
    bar_ = bar;
    if (!bar_) return;
    bar_->setValue(position_, false);
    bar_->addHandler([this](float v) { setVerticalNormalizedPosition(v); });
}

float ScrollView::travel() const {
    RectTransform* v = viewport();
    if (!content_ || !v) return 0.0f;
    // Content 500 high in a viewport of 300 leaves 200 to travel; shorter content gives 0, which
    // the callers take as nothing to scroll.
    return std::max(0.0f, content_->size().y - v->size().y);
}

void ScrollView::setVerticalNormalizedPosition(float p) {
    position_ = std::clamp(p, 0.0f, 1.0f);
    if (bar_) bar_->setValue(position_, false);
}

void ScrollView::scrollBy(float units) {
    const float t = travel();
    if (t > 0) setVerticalNormalizedPosition(position_ - units / t);
}

void ScrollView::sync() {
    if (!content_) return;
    // The content hangs from the viewport's top edge and slides up by its travel.
    content_->setAnchors({0, 1}, {1, 1});
    content_->setPivot({0.5f, 1.0f});
    content_->setSizeDelta({0, content_->sizeDelta().y});
    content_->setAnchoredPosition({0, (1.0f - position_) * travel()});
    if (bar_) {
        RectTransform* v = viewport();
        const float total = content_->size().y;
        bar_->setSize(total > 0 && v ? std::min(1.0f, v->size().y / total) : 1.0f);
        bar_->setValue(position_, false);
    }
}

void ScrollView::pointerDrag(const UiPointer& p) {
    const float t = travel();
    if (t <= 0) return;
    // Content follows the finger: dragging up shows what lies below.
    setVerticalNormalizedPosition(position_ - p.delta.y / t);
}

bool ScrollView::wheel(float notches) {
    const float t = travel();
    // False tells the caller that the wheel moved nothing here.
    if (t <= 0) return false;
    // With a travel of 400 and the default step of 80, one notch changes the position by 0.2.
    setVerticalNormalizedPosition(position_ + notches * wheelStep / t);
    return true;
}

}  // namespace engine
