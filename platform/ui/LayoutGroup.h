// Containers that place their active children: a column, a row and a grid. They
// arrange before their children are laid out each frame, and at once through
// UiLayout::refresh. Children are pinned at the container's upper-left corner.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace engine {

class RectTransform;

struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
};

class LayoutGroup : public Component {
  public:
    LayoutGroup() { disableUpdate(); }
    Padding padding;
    // When set, the container's own height follows its content (a scroll view's content).
    bool fitHeight = false;
    // Places the children inside a container of the given size; returns the
    // height the content needs.
    virtual float arrange(Vec2 size) = 0;
};

// A column. A child that fits its own height to its content is fitted first, and a
// child of no height takes no room, its spacing included (an empty row of a card).
class VerticalLayoutGroup : public LayoutGroup {
  public:
    float spacing = 0;
    // Children take the container's inner width; otherwise they keep theirs and
    // are centred.
    bool controlChildWidth = true;
    float arrange(Vec2 size) override;
};

// A row: the children keep their sizes and stand side by side from the left, the
// row of them centred across the container's inner width, their tops at the top
// padding. The content's height is the tallest child's.
class HorizontalLayoutGroup : public LayoutGroup {
  public:
    float spacing = 0;
    float arrange(Vec2 size) override;
};

class GridLayoutGroup : public LayoutGroup {
  public:
    Vec2 cellSize{100, 100};
    Vec2 spacing{0, 0};
    // Fixed number of columns; 0 fits as many as the width holds.
    int columns = 0;
    // Rows are centred across the width.
    bool centre = true;
    float arrange(Vec2 size) override;
};

}  // namespace engine
