/*
 * Masks its children with a stencil node that it retains and drives by hand, as the stencil is not
 * in the child list. Entry calls reach this node before the stencil; exit and cleanup calls reach
 * the stencil first. visit brackets the stencil's drawing and then the normal node traversal
 * between the renderer's stencil calls, whose order matters.
 */
#include "engine/nodes/ClippingNode.h"

#include <algorithm>

#include "engine/render/Renderer.h"

namespace eng {

ClippingNode* ClippingNode::create() { return createAutoreleased<ClippingNode>(); }

ClippingNode* ClippingNode::create(Node* stencil) { return createAutoreleased<ClippingNode>(stencil); }

ClippingNode::~ClippingNode() {
    if (stencil_) {
        if (stencil_->isRunning()) stencil_->onExit();
        stencil_->release();
    }
}

bool ClippingNode::init() { return init(nullptr); }

bool ClippingNode::init(Node* stencil) {
    if (!Node::init()) return false;
    setStencil(stencil);
    return true;
}

// Retains the new stencil before releasing the old, in case the old one held its last reference.
// If this node is already running, the new stencil is sent the enter calls it missed.
void ClippingNode::setStencil(Node* stencil) {
    if (stencil == stencil_) return;
    if (stencil) stencil->retain();
    if (stencil_) {
        if (stencil_->isRunning()) {
            stencil_->onExitTransitionDidStart();
            stencil_->onExit();
        }
        stencil_->release();
    }
    stencil_ = stencil;
    if (stencil_ && isRunning()) {
        stencil_->onEnter();
        stencil_->onEnterTransitionDidFinish();
    }
}

void ClippingNode::setAlphaThreshold(float threshold) { alphaThreshold_ = std::clamp(threshold, 0.0f, 1.0f); }

void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil_) stencil_->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (stencil_) stencil_->onEnterTransitionDidFinish();
}

void ClippingNode::onExitTransitionDidStart() {
    if (stencil_) stencil_->onExitTransitionDidStart();
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit() {
    if (stencil_) stencil_->onExit();
    Node::onExit();
}

void ClippingNode::cleanup() {
    if (stencil_) stencil_->cleanup();
    Node::cleanup();
}

void ClippingNode::visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) {
    if (!visible_) return;
    if (!renderer) {
        Node::visit(renderer, parentTransform, parentFlags);
        return;
    }
    if (!stencil_ || !stencil_->isVisible()) {
        // An empty stencil hides everything; inverted, it hides nothing.
        if (inverted_) Node::visit(renderer, parentTransform, parentFlags);
        return;
    }
    // This node's world transform, computed without consuming its dirty flag, which
    // Node::visit still has to hand down to the children.
    const AffineTransform world = getNodeToParentTransform().then(parentTransform);
    // Adds this node's own dirty bit, so the stencil learns of a move made here as well as one
    // further up.
    const uint32_t flags = parentFlags | (transformUpdated_ ? kVisitTransformDirty : 0u);
    renderer->beginStencil(alphaThreshold_, inverted_);
    stencil_->visit(renderer, world, flags);
    renderer->beginStencilContent();
    // Takes parentTransform, not world: Node::visit applies this node's own transform itself, and
    // world would apply it twice.
    Node::visit(renderer, parentTransform, parentFlags);
    renderer->endStencil();
}

}  // namespace eng
