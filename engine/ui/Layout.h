// Layout: a widget box that places its widget children. ABSOLUTE leaves them where they are;
// VERTICAL stacks them from the top down, HORIZONTAL from the left, each child taking its
// scaled bounding size plus the margins of its LinearLayoutParameter, and the gravity
// placing it across. Layouts are redone before drawing whenever a child, a size or a
// parameter changed (or at once with forceDoLayout). With clipping on, children draw
// only inside the content rectangle (through the renderer's stencil), and touches
// outside it reach no child.
// Anchor (0, 0) by default; touch is off by default.
#pragma once

#include "engine/ui/Widget.h"

namespace eng {
namespace ui {

class Layout : public Widget {
public:
    enum class Type { ABSOLUTE, VERTICAL, HORIZONTAL };
    enum class BackGroundColorType { NONE, SOLID };

    static Layout* create();
    bool init() override;

    void setLayoutType(Type type);
    Type getLayoutType() const { return layoutType_; }

    void setClippingEnabled(bool enabled) { clippingEnabled_ = enabled; }
    bool isClippingEnabled() const { return clippingEnabled_; }

    // A plain coloured rectangle behind the children.
    void setBackGroundColorType(BackGroundColorType type) { backGroundColorType_ = type; }
    BackGroundColorType getBackGroundColorType() const { return backGroundColorType_; }
    void setBackGroundColor(const Color3B& color) { backGroundColor_ = color; }
    const Color3B& getBackGroundColor() const { return backGroundColor_; }
    void setBackGroundColorOpacity(uint8_t opacity) { backGroundColorOpacity_ = opacity; }

    using Node::addChild;
    void addChild(Node* child, int localZOrder) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    void requestDoLayout() { doLayoutDirty_ = true; }
    bool isLayoutDirty() const { return doLayoutDirty_; }
    // Lays out now.
    void forceDoLayout();

    void visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) override;
    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

protected:
    virtual void doLayout();
    bool isClippingEnabledForHitTest() const override { return clippingEnabled_; }
    void onSizeChanged() override;
    // Adds a child of the layout's own making, bypassing what subclasses do in addChild.
    void addProtectedChild(Node* child, int localZOrder);

    Type layoutType_ = Type::ABSOLUTE;
    bool clippingEnabled_ = false;
    bool doLayoutDirty_ = true;
    BackGroundColorType backGroundColorType_ = BackGroundColorType::NONE;
    Color3B backGroundColor_;
    uint8_t backGroundColorOpacity_ = 255;
};

}  // namespace ui
}  // namespace eng
