/*
 * Stacks widget children inside a box and can clip them to it and paint a background. Changes to
 * children, size or type only set doLayoutDirty_; the next visit() of a visible layout runs
 * doLayout() once before drawing, however many changes came before. When clipping, visit() writes
 * the box into the stencil first and then draws the layout and its children through it.
 */
#include "engine/ui/Layout.h"

#include "engine/render/Renderer.h"
#include "engine/ui/LinearLayoutParameter.h"

namespace eng {
namespace ui {

namespace {

// Corners go bottom left, bottom right, top left, top right. The blend mode is premultiplied, so
// callers must pass a colour already multiplied by its alpha.
void addRect(Renderer* renderer, const AffineTransform& transform, const Size& size, const Color4B& color) {
    Vertex quad[4];
    const Vec2 corners[4] = {{0, 0}, {size.width, 0}, {0, size.height}, {size.width, size.height}};
    for (int i = 0; i < 4; ++i) {
        quad[i].position = transform.apply(corners[i]);
        quad[i].color = color;
    }
    renderer->addQuad(nullptr, BlendFunc::alphaPremultiplied(), ShaderKind::PositionColor, quad);
}

}  // namespace

Layout* Layout::create() { return createAutoreleased<Layout>(); }

bool Layout::init() {
    if (!Widget::init()) return false;
    setAnchorPoint(Vec2(0.0f, 0.0f));
    return true;
}

void Layout::setLayoutType(Type type) {
    layoutType_ = type;
    requestDoLayout();
}

void Layout::addChild(Node* child, int localZOrder) {
    Widget::addChild(child, localZOrder);
    requestDoLayout();
}

// Calls the Widget version directly, so no new layout is requested either.
void Layout::addProtectedChild(Node* child, int localZOrder) { Widget::addChild(child, localZOrder); }

void Layout::removeChild(Node* child, bool cleanup) {
    Widget::removeChild(child, cleanup);
    requestDoLayout();
}

void Layout::removeAllChildrenWithCleanup(bool cleanup) {
    Widget::removeAllChildrenWithCleanup(cleanup);
    requestDoLayout();
}

void Layout::onSizeChanged() { requestDoLayout(); }

void Layout::forceDoLayout() {
    doLayout();
    // Cleared last, so requests raised while doLayout() runs are dropped instead of causing
    // another pass.
    doLayoutDirty_ = false;
}

void Layout::doLayout() {
    if (layoutType_ == Type::ABSOLUTE) return;
    // The stacking order is the order of children_, so it must be sorted before the walk.
    sortAllChildren();
    const Size box = getContentSize();
    float cursor = layoutType_ == Type::VERTICAL ? box.height : 0.0f;
    for (Node* node : children_) {
        auto* child = dynamic_cast<Widget*>(node);
        if (!child) continue;
        Margin margin;
        auto gravity = LinearLayoutParameter::LinearGravity::NONE;
        if (LayoutParameter* p = child->getLayoutParameter()) {
            margin = p->getMargin();
            // Only a LINEAR parameter has a gravity, so its type is checked before the cast;
            // others supply just the margin.
            if (p->getLayoutType() == LayoutParameter::Type::LINEAR)
                gravity = static_cast<LinearLayoutParameter*>(p)->getGravity();
        }
        const Size size = child->getBoundingBox().size;
        const Vec2 ap = child->getAnchorPoint();
        using G = LinearLayoutParameter::LinearGravity;
        Vec2 pos;
        if (layoutType_ == Type::VERTICAL) {
            // Y grows upwards, so the cursor moves down from the box height. With the cursor at
            // 200, a top margin of 10, a height of 40, anchor 0.5 and a bottom margin of 5, the
            // top is 190, y is 170 and the next cursor is 145.
            const float top = cursor - margin.top;
            pos.y = top - (1.0f - ap.y) * size.height;
            switch (gravity) {
                case G::RIGHT: pos.x = box.width - margin.right - (1.0f - ap.x) * size.width; break;
                case G::CENTER_HORIZONTAL: pos.x = (box.width - size.width) * 0.5f + ap.x * size.width; break;
                default: pos.x = margin.left + ap.x * size.width; break;
            }
            cursor = top - size.height - margin.bottom;
        } else {
            const float left = cursor + margin.left;
            pos.x = left + ap.x * size.width;
            // Gravities meant for a vertical box, such as LEFT, fall through to the default and
            // align to the top.
            switch (gravity) {
                case G::BOTTOM: pos.y = margin.bottom + ap.y * size.height; break;
                case G::CENTER_VERTICAL: pos.y = (box.height - size.height) * 0.5f + ap.y * size.height; break;
                default: pos.y = box.height - margin.top - (1.0f - ap.y) * size.height; break;
            }
            cursor = left + size.width + margin.right;
        }
        child->setPosition(pos);
    }
}

void Layout::visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) {
    if (!visible_) return;
    if (doLayoutDirty_) forceDoLayout();
    if (!clippingEnabled_ || !renderer) {
        Widget::visit(renderer, parentTransform, parentFlags);
        return;
    }
    // Widget::visit() is given the parent's transform, so the layout's own must be worked out here
    // for the stencil rectangle.
    const AffineTransform world = getNodeToParentTransform().then(parentTransform);
    renderer->beginStencil(1.0f, false);
    addRect(renderer, world, getContentSize(), Color4B(255, 255, 255, 255));
    renderer->beginStencilContent();
    Widget::visit(renderer, parentTransform, parentFlags);
    renderer->endStencil();
}

void Layout::draw(Renderer* renderer, const AffineTransform& transform, uint32_t /*flags*/) {
    if (!renderer || backGroundColorType_ != BackGroundColorType::SOLID) return;
    const uint8_t a = static_cast<uint8_t>(backGroundColorOpacity_ * getDisplayedOpacity() / 255);
    // Premultiplies a channel, with 127 added to round to the nearest value: 100 at alpha 128
    // gives 12927 / 255, so 50.
    auto mul = [a](uint8_t v) { return static_cast<uint8_t>((v * a + 127) / 255); };
    const Color3B c = getDisplayedColor();
    const Color3B tint(static_cast<uint8_t>(backGroundColor_.r * c.r / 255), static_cast<uint8_t>(backGroundColor_.g * c.g / 255),
                       static_cast<uint8_t>(backGroundColor_.b * c.b / 255));
    addRect(renderer, transform, getContentSize(), Color4B(mul(tint.r), mul(tint.g), mul(tint.b), a));
}

}  // namespace ui
}  // namespace eng
