/*
 * Keeps a tree of nodes consistent while callbacks may add, remove or destroy nodes in the middle
 * of a walk. Geometry setters only store values and raise dirty flags; the next visit sorts the
 * children, rebuilds the local transform and hands the world transform to draw. Colour and opacity
 * are pushed down to the children at once instead. Entering and exiting resumes and pauses a
 * node's callbacks, actions and listeners, which are registered with the services under the node's
 * address, so the destructor has to withdraw them.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cassert>

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"

namespace eng {

namespace {

// Shared by all nodes and raised on every insert and reorder, so of two siblings with equal z the
// one touched last has the higher number and draws later.
unsigned int g_orderOfArrival = 0;

// Children being visited, retained, shared by all nesting levels so that a visit costs
// no allocation. Indexed, never iterated, because nested visits may grow it.
std::vector<Node*>& visitStack() {
    static std::vector<Node*> stack;
    return stack;
}

}  // namespace

Node* Node::create() { return createAutoreleased<Node>(); }

Node::Node() {
    Director* director = Director::getInstance();
    scheduler_ = director->getScheduler();
    actionManager_ = director->getActionManager();
    eventDispatcher_ = director->getEventDispatcher();
}

bool Node::init() { return true; }

Node::~Node() {
    // Orphaned first, all of them: a child's destruction may ask to remove a sibling (a body
    // taking its joint nodes along), which must neither find it here nor change the list.
    std::vector<Node*> children;
    children.swap(children_);
    for (Node* child : children) child->parent_ = nullptr;
    for (Node* child : children) child->release();
    // The services know this node by its address and the scheduled lambdas capture it, so a
    // registration left behind would call into freed memory.
    if (actionManager_) actionManager_->removeAllActionsFromTarget(this);
    if (scheduler_) scheduler_->unscheduleAllForTarget(this);
    if (eventDispatcher_) eventDispatcher_->removeEventListenersForTarget(this);
    if (userObject_) userObject_->release();
}

// --- Children ---

void Node::addChild(Node* child) {
    if (child) addChild(child, child->localZOrder_);
}

void Node::addChild(Node* child, int localZOrder) {
    assert(child && "addChild: null child");
    assert((!child || !child->parent_) && "addChild: child already has a parent");
    assert(child != this && "addChild: a node cannot be its own child");
    // The asserts vanish in release builds, where this test turns the same misuse into a no-op.
    if (!child || child->parent_ || child == this) return;
    insertChild(child, localZOrder);
    // A parent that is already running will not get another onEnter for this child's sake, so both
    // enter calls are made here, with no transition to wait for.
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child) return;
    child->setTag(tag);
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child) return;
    child->setName(name);
    addChild(child, localZOrder);
}

void Node::insertChild(Node* child, int z) {
    child->retain();
    // Appending keeps the order when the new child sorts last, which is the usual case.
    if (!children_.empty() && children_.back()->localZOrder_ > z) reorderChildDirty_ = true;
    children_.push_back(child);
    child->localZOrder_ = z;
    // The highest number so far, so a child whose z equals the last one's is already in place:
    // after a last z of 0, adding 0 needs no sort and adding -1 does.
    child->orderOfArrival_ = ++g_orderOfArrival;
    child->parent_ = this;
    // The world transform depends on the new parent even if the local one is unchanged, so the
    // next visit must raise the dirty flag.
    child->transformUpdated_ = true;
    if (cascadeColorEnabled_) child->updateDisplayedColor(displayedColor_);
    if (cascadeOpacityEnabled_) child->updateDisplayedOpacity(displayedOpacity_);
}

Node* Node::getChildByTag(int tag) const {
    for (Node* child : children_)
        if (child->tag_ == tag) return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : children_)
        if (child->name_ == name) return child;
    return nullptr;
}

void Node::removeFromParent() { removeFromParentAndCleanup(true); }

// The parent may hold the last reference, so the node can be destroyed before this returns.
void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    // A child being taken out by removeAllChildrenWithCleanup still has its parent set but is no
    // longer listed, so a removal asked for by its exit calls ends here.
    if (it == children_.end()) return;
    detachChild(child, static_cast<size_t>(it - children_.begin()), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

void Node::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // Take the list first: exit calls may add new children, which stay.
    std::vector<Node*> old;
    old.swap(children_);
    reorderChildDirty_ = false;
    for (Node* child : old) {
        child->detaching_ = true;
        if (child->running_) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) child->cleanup();
        child->detaching_ = false;
        if (child->parent_ == this) child->parent_ = nullptr;
        child->release();
    }
}

void Node::detachChild(Node* child, size_t index, bool cleanup) {
    // A removal requested from the child's own exit calls is done by the outer one.
    if (child->detaching_) return;
    // Holds the child through its exit calls, which may drop other references to it; the release
    // at the end may destroy it.
    child->retain();
    child->detaching_ = true;
    if (child->running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Without cleanup the actions and callbacks stay registered, paused by onExit, and run on when
    // the node enters again.
    if (cleanup) child->cleanup();
    child->detaching_ = false;
    // The exit calls may have emptied this parent through removeAllChildren, which already cleared
    // the link and released the child.
    if (child->parent_ == this) {
        // The index was found before the exit calls; if one of them removed an earlier sibling, 3
        // may now have to be 2, so the child is searched for again.
        if (index >= children_.size() || children_[index] != child) {
            auto it = std::find(children_.begin(), children_.end(), child);
            index = static_cast<size_t>(it - children_.begin());
        }
        if (index < children_.size()) {
            children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
            child->parent_ = nullptr;
            child->release();
        }
    }
    child->release();
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->parent_ != this) return;
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = ++g_orderOfArrival;
    reorderChildDirty_ = true;
}

void Node::sortAllChildren() {
    if (!reorderChildDirty_) return;
    std::sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        if (a->localZOrder_ != b->localZOrder_) return a->localZOrder_ < b->localZOrder_;
        return a->orderOfArrival_ < b->orderOfArrival_;
    });
    reorderChildDirty_ = false;
}

void Node::forEachChild(const std::function<void(Node*)>& fn) {
    if (children_.empty()) return;
    // Works on a retained copy: a child that fn removes stays valid but is skipped, and one that
    // fn adds is not called in this round.
    std::vector<Node*> snapshot(children_);
    for (Node* child : snapshot) child->retain();
    for (Node* child : snapshot)
        if (child->parent_ == this) fn(child);
    for (Node* child : snapshot) child->release();
}

// Climbs to the topmost ancestor, so a scene returns itself and a subtree not attached to one
// gives null.
Scene* Node::getScene() const {
    const Node* root = this;
    while (root->parent_) root = root->parent_;
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

void Node::setUserObject(Ref* object) {
    if (object == userObject_) return;
    // Retained before the old one is released, since the old object may hold the last reference to
    // the new one.
    if (object) object->retain();
    if (userObject_) userObject_->release();
    userObject_ = object;
}

// --- Geometry ---

void Node::setPosition(const Vec2& position) {
    if (position == position_) return;
    position_ = position;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchor) {
    if (anchor == anchorPoint_) return;
    anchorPoint_ = anchor;
    // For a size of 200 × 100 and an anchor of (0.5, 0.5) this is (100, 50).
    anchorPointInPoints_ = Vec2(contentSize_.width * anchor.x, contentSize_.height * anchor.y);
    markTransformDirty();
}

void Node::setContentSize(const Size& size) {
    if (size == contentSize_) return;
    contentSize_ = size;
    anchorPointInPoints_ = Vec2(size.width * anchorPoint_.x, size.height * anchorPoint_.y);
    contentSizeDirty_ = true;
    markTransformDirty();
}

void Node::setScale(float scale) { setScale(scale, scale); }

void Node::setScale(float scaleX, float scaleY) {
    if (scaleX == scaleX_ && scaleY == scaleY_) return;
    scaleX_ = scaleX;
    scaleY_ = scaleY;
    markTransformDirty();
}

void Node::setScaleX(float scaleX) { setScale(scaleX, scaleY_); }
void Node::setScaleY(float scaleY) { setScale(scaleX_, scaleY); }

float Node::getScale() const {
    assert(scaleX_ == scaleY_ && "getScale: scaleX and scaleY differ");
    return scaleX_;
}

void Node::setRotation(float degrees) {
    if (degrees == rotation_) return;
    rotation_ = degrees;
    markTransformDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    if (ignore == ignoreAnchorPointForPosition_) return;
    ignoreAnchorPointForPosition_ = ignore;
    markTransformDirty();
}

void Node::setLocalZOrder(int z) {
    if (z == localZOrder_) return;
    if (parent_)
        parent_->reorderChild(this, z);
    else
        localZOrder_ = z;
}

void Node::setVisible(bool visible) {
    // A hidden subtree is not visited, so its world transforms may be stale on return.
    if (visible && !visible_) transformUpdated_ = true;
    visible_ = visible;
}

// --- Colour and opacity ---

void Node::setColor(const Color3B& color) {
    realColor_ = displayedColor_ = color;
    updateCascadeColor();
}

void Node::setOpacity(uint8_t opacity) {
    realOpacity_ = displayedOpacity_ = opacity;
    updateCascadeOpacity();
}

void Node::updateCascadeColor() {
    // White leaves a colour unchanged, since c * 255 / 255 = c, so a parent that does not cascade
    // has no effect.
    Color3B parentColor = Color3B::white();
    if (parent_ && parent_->cascadeColorEnabled_) parentColor = parent_->displayedColor_;
    updateDisplayedColor(parentColor);
}

void Node::updateCascadeOpacity() {
    uint8_t parentOpacity = 255;
    if (parent_ && parent_->cascadeOpacityEnabled_) parentOpacity = parent_->displayedOpacity_;
    updateDisplayedOpacity(parentOpacity);
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    displayedColor_.r = static_cast<uint8_t>(realColor_.r * parentColor.r / 255);
    displayedColor_.g = static_cast<uint8_t>(realColor_.g * parentColor.g / 255);
    displayedColor_.b = static_cast<uint8_t>(realColor_.b * parentColor.b / 255);
    updateColor();
    if (cascadeColorEnabled_)
        for (size_t i = 0; i < children_.size(); ++i) children_[i]->updateDisplayedColor(displayedColor_);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // Integer division rounds down: 128 under a parent at 128 gives 16384 / 255 = 64. The real
    // value is kept, so raising the parent to 255 brings back 128.
    displayedOpacity_ = static_cast<uint8_t>(realOpacity_ * parentOpacity / 255);
    updateColor();
    if (cascadeOpacityEnabled_)
        for (size_t i = 0; i < children_.size(); ++i) children_[i]->updateDisplayedOpacity(displayedOpacity_);
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (enabled == cascadeColorEnabled_) return;
    cascadeColorEnabled_ = enabled;
    if (enabled) {
        updateCascadeColor();
    } else {
        // Takes back the tint passed down earlier; without this the children would keep it until
        // their own colour was set again.
        for (size_t i = 0; i < children_.size(); ++i) children_[i]->updateDisplayedColor(Color3B::white());
    }
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (enabled == cascadeOpacityEnabled_) return;
    cascadeOpacityEnabled_ = enabled;
    if (enabled) {
        updateCascadeOpacity();
    } else {
        for (size_t i = 0; i < children_.size(); ++i) children_[i]->updateDisplayedOpacity(255);
    }
}

// --- Transforms ---

const AffineTransform& Node::computeNodeToParentTransform() const {
    float x = position_.x, y = position_.y;
    // This shift cancels the anchor term in tx and ty when the node is neither scaled nor rotated,
    // so its origin lands on position_.
    if (ignoreAnchorPointForPosition_) {
        x += anchorPointInPoints_.x;
        y += anchorPointInPoints_.y;
    }
    float cosine = 1.0f, sine = 0.0f;
    if (rotation_ != 0.0f) {
        const float radians = degreesToRadians(rotation_);
        cosine = std::cos(radians);
        sine = std::sin(radians);
    }
    // Clockwise rotation in a y-up space, scale first, all about the anchor point.
    AffineTransform& t = transform_;
    t.a = cosine * scaleX_;
    t.b = -sine * scaleX_;
    t.c = sine * scaleY_;
    t.d = cosine * scaleY_;
    const Vec2& ap = anchorPointInPoints_;
    // Chosen so that the anchor maps onto (x, y). With rotation 90, scale 1, anchor (10, 0) and
    // position (100, 50): a = 0, b = -1, c = 1, d = 0, so tx = 100 and ty = 50 + 10 = 60, and the
    // anchor maps to (100, 60 - 10) = (100, 50).
    t.tx = x - (t.a * ap.x + t.c * ap.y);
    t.ty = y - (t.b * ap.x + t.d * ap.y);
    // transformUpdated_ stays set, as clearing it is left to the visit; otherwise asking for the
    // transform between frames would hide the change from the next visit.
    transformDirty_ = false;
    return transform_;
}

AffineTransform Node::getParentToNodeTransform() const { return getNodeToParentTransform().inverse(); }

AffineTransform Node::getNodeToWorldTransform() const {
    // Multiplied up the parent chain from the local transforms instead of read from the last
    // visit, so it is current even for nodes moved or added since.
    AffineTransform t = getNodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_) t = t.then(p->getNodeToParentTransform());
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - anchorPointInPoints_;
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + anchorPointInPoints_);
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyToRect(Rect(0.0f, 0.0f, contentSize_.width, contentSize_.height));
}

// --- Life cycle ---

void Node::onEnter() {
    // Set before the children enter: a child added during their onEnter is then entered by
    // addChild, and the snapshot in forEachChild does not enter it twice.
    running_ = true;
    resume();
    forEachChild([](Node* child) { child->onEnter(); });
}

void Node::onEnterTransitionDidFinish() {
    forEachChild([](Node* child) { child->onEnterTransitionDidFinish(); });
}

void Node::onExitTransitionDidStart() {
    forEachChild([](Node* child) { child->onExitTransitionDidStart(); });
}

void Node::onExit() {
    pause();
    // Cleared before the children exit, so a node added to this one meanwhile is not entered.
    running_ = false;
    forEachChild([](Node* child) { child->onExit(); });
}

void Node::cleanup() {
    // Event listeners are left registered here; the destructor removes them.
    stopAllActions();
    unscheduleAllCallbacks();
    forEachChild([](Node* child) { child->cleanup(); });
}

// --- Actions ---

Action* Node::runAction(Action* action) {
    assert(action && "runAction: null action");
    if (!action || !actionManager_) return action;
    // A node that is not running gets its action paused; the resume in onEnter starts it.
    actionManager_->addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() {
    if (actionManager_) actionManager_->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    if (actionManager_ && action) actionManager_->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    if (actionManager_) actionManager_->removeActionByTag(tag, this);
}

void Node::stopAllActionsByTag(int tag) {
    if (actionManager_) actionManager_->removeAllActionsByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return actionManager_ ? actionManager_->getActionByTag(tag, this) : nullptr;
}

size_t Node::getNumberOfRunningActions() const {
    return actionManager_ ? actionManager_->getNumberOfRunningActionsInTarget(this) : 0;
}

void Node::setActionManager(ActionManager* manager) {
    if (manager == actionManager_) return;
    // Running actions are stopped, not carried over to the new manager.
    stopAllActions();
    actionManager_ = manager;
}

// --- Scheduling ---
// Every callback keeps its node alive while it runs, so a node may remove itself.

void Node::scheduleUpdate() { scheduleUpdateWithPriority(0); }

void Node::scheduleUpdateWithPriority(int priority) {
    if (!scheduler_) return;
    // Registered paused when the node is not running, until onEnter resumes it. The release comes
    // last in the callback because it may destroy the node.
    scheduler_->scheduleUpdate(this, priority, !running_, [this](float dt) {
        retain();
        update(dt);
        release();
    });
}

void Node::unscheduleUpdate() {
    if (scheduler_) scheduler_->unscheduleUpdate(this);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, unsigned int repeat, float delay,
                    const std::string& key) {
    if (!scheduler_ || !callback) return;
    scheduler_->schedule(
        [this, callback](float dt) {
            retain();
            callback(dt);
            release();
        },
        this, interval, repeat, delay, !running_, key);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, const std::string& key) {
    schedule(callback, interval, Scheduler::kRepeatForever, 0.0f, key);
}

void Node::schedule(const std::function<void(float)>& callback, const std::string& key) {
    schedule(callback, 0.0f, Scheduler::kRepeatForever, 0.0f, key);
}

void Node::scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key) {
    // Repeat 0 means no runs after the first, so the callback fires once, after the delay.
    schedule(callback, 0.0f, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
    if (scheduler_) scheduler_->unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const { return scheduler_ && scheduler_->isScheduled(key, this); }

void Node::unscheduleAllCallbacks() {
    if (scheduler_) scheduler_->unscheduleAllForTarget(this);
}

void Node::setScheduler(Scheduler* scheduler) {
    if (scheduler == scheduler_) return;
    // Withdrawn from the old scheduler while the pointer still leads to it; the callbacks are
    // dropped, not moved.
    unscheduleAllCallbacks();
    scheduler_ = scheduler;
}

void Node::pause() {
    if (scheduler_) scheduler_->pauseTarget(this);
    if (actionManager_) actionManager_->pauseTarget(this);
    if (eventDispatcher_) eventDispatcher_->pauseEventListenersForTarget(this);
}

void Node::resume() {
    if (scheduler_) scheduler_->resumeTarget(this);
    if (actionManager_) actionManager_->resumeTarget(this);
    if (eventDispatcher_) eventDispatcher_->resumeEventListenersForTarget(this);
}

bool Node::isPaused() const {
    return (scheduler_ && scheduler_->isTargetPaused(this)) || (actionManager_ && actionManager_->isTargetPaused(this));
}

void Node::update(float /*dt*/) {}

// --- Drawing ---

void Node::visitChildren(Renderer* renderer, uint32_t flags) {
    sortAllChildren();
    // Visit a retained copy: children may remove themselves or siblings while drawn.
    std::vector<Node*>& stack = visitStack();
    // Nested visits push above this mark and cut the stack back to their own, so the entries from
    // base to end stay this node's.
    const size_t base = stack.size();
    stack.insert(stack.end(), children_.begin(), children_.end());
    const size_t end = stack.size();
    for (size_t k = base; k < end; ++k) stack[k]->retain();
    size_t i = base;
    for (; i < end; ++i) {
        Node* child = stack[i];
        // The list is sorted, so from here on z is 0 or more; i stays on this child and the second
        // loop starts with it.
        if (child->localZOrder_ >= 0) break;
        // Skips a child that an earlier sibling's visit removed; the copy only keeps it alive.
        if (child->parent_ == this) child->visit(renderer, modelViewTransform_, flags);
    }
    draw(renderer, modelViewTransform_, flags);
    for (; i < end; ++i) {
        Node* child = stack[i];
        if (child->parent_ == this) child->visit(renderer, modelViewTransform_, flags);
    }
    for (size_t k = base; k < end; ++k) stack[k]->release();
    stack.resize(base);
}

void Node::draw(Renderer* /*renderer*/, const AffineTransform& /*transform*/, uint32_t /*flags*/) {}

}  // namespace eng
