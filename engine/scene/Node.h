// Node: the retained scene graph's element. A node owns (retains) its children, and
// through the director's scheduler and action manager its scheduled callbacks and
// running actions. Positions are points in the parent's space, y up; rotation is in
// degrees, clockwise positive; the anchor point is normalised (0..1) over the content size.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace eng {

class Action;
class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;

// Flags handed down while visiting.
enum NodeVisitFlags : uint32_t {
    kVisitTransformDirty = 1u << 0,
    kVisitContentSizeDirty = 1u << 1,
};

class Node : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    static Node* create();
    Node();
    virtual bool init();
    ~Node() override;

    // --- Children (retained). Sorted by local z-order, then order of arrival. ---
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    const std::vector<Node*>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    // Removal is safe while the parent is being visited or its actions are running.
    virtual void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    virtual void reorderChild(Node* child, int localZOrder);
    // Sorts by (local z-order, order of arrival) when an add or reorder left them unsorted.
    virtual void sortAllChildren();
    // Calls fn for each child present now; safe when fn adds or removes children.
    void forEachChild(const std::function<void(Node*)>& fn);
    // The scene this node is in, or null.
    Scene* getScene() const;

    // --- Identity ---
    int getTag() const { return tag_; }
    virtual void setTag(int tag) { tag_ = tag; }
    const std::string& getName() const { return name_; }
    virtual void setName(const std::string& name) { name_ = name; }
    void* getUserData() const { return userData_; }
    void setUserData(void* data) { userData_ = data; }
    Ref* getUserObject() const { return userObject_; }
    void setUserObject(Ref* object);  // retained

    // --- Geometry ---
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return anchorPoint_; }
    // Anchor in points: anchorPoint × contentSize.
    const Vec2& getAnchorPointInPoints() const { return anchorPointInPoints_; }
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return contentSize_; }
    virtual void setScale(float scale);
    virtual void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    float getScale() const;  // scaleX; asserts that both are equal in debug builds
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    virtual void setRotation(float degrees);
    float getRotation() const { return rotation_; }
    // Scenes and layers place their origin, not their anchor, at the position.
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorPointForPosition_; }
    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder_; }
    virtual void setVisible(bool visible);
    bool isVisible() const { return visible_; }

    // --- Colour and opacity; cascading passes the displayed values down to children. ---
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return realColor_; }
    const Color3B& getDisplayedColor() const { return displayedColor_; }
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return realOpacity_; }
    uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return cascadeColorEnabled_; }
    void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return cascadeOpacityEnabled_; }
    virtual void updateDisplayedColor(const Color3B& parentColor);
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);

    // --- Transforms ---
    // Inline while unchanged: every visit asks.
    const AffineTransform& getNodeToParentTransform() const {
        return transformDirty_ ? computeNodeToParentTransform() : transform_;
    }
    AffineTransform getParentToNodeTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // The same, relative to the anchor point.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    // Content rectangle in the parent's space.
    virtual Rect getBoundingBox() const;

    // --- Life cycle ---
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions and scheduled callbacks of this node and its children.
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // --- Actions (through the director's action manager) ---
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- Scheduling (through the director's scheduler) ---
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    // interval 0 = every frame; repeat = extra runs after the first (kRepeatForever for endless).
    void schedule(const std::function<void(float)>& callback, float interval, unsigned int repeat,
                  float delay, const std::string& key);
    void schedule(const std::function<void(float)>& callback, float interval, const std::string& key);
    void schedule(const std::function<void(float)>& callback, const std::string& key);
    void scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    // Pauses and resumes this node's callbacks, actions and event listeners.
    virtual void pause();
    virtual void resume();
    bool isPaused() const;
    // Called every frame once scheduleUpdate() was called.
    virtual void update(float dt);

    // --- Drawing ---
    // Sorts children if needed, draws children with z < 0, itself, then the rest. Inline, as
    // is the whole visit of a leaf: a run visits hundreds of nodes a frame.
    virtual void visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) {
        if (!visible_) return;
        const uint32_t flags = processParentFlags(parentTransform, parentFlags);
        if (children_.empty()) {
            draw(renderer, modelViewTransform_, flags);
            return;
        }
        visitChildren(renderer, flags);
    }
    // Emits this node's own render commands; the default draws nothing.
    virtual void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags);

    // --- Services (the director's, unless replaced) ---
    Scheduler* getScheduler() const { return scheduler_; }
    ActionManager* getActionManager() const { return actionManager_; }
    EventDispatcher* getEventDispatcher() const { return eventDispatcher_; }
    // Moves this node's callbacks / actions to another scheduler / manager.
    void setScheduler(Scheduler* scheduler);
    void setActionManager(ActionManager* manager);

    // World transform of the last visit (what draw() received).
    const AffineTransform& getLastWorldTransform() const { return modelViewTransform_; }

protected:
    // Invalidates the cached local transform; the next visit passes kVisitTransformDirty down.
    void markTransformDirty() { transformDirty_ = true; transformUpdated_ = true; }
    bool isTransformDirty() const { return transformDirty_; }
    void insertChild(Node* child, int z);
    // Recomputes the cached local transform.
    const AffineTransform& computeNodeToParentTransform() const;
    // Runs the exit calls, then takes the child out (index is a hint, re-checked after the
    // calls since they may change the children).
    void detachChild(Node* child, size_t index, bool cleanup);
    // Where a subclass's colour or opacity change must refresh its vertices.
    virtual void updateColor() {}
    // Refreshes the displayed values from the parent (when it cascades) and passes them on.
    void updateCascadeColor();
    void updateCascadeOpacity();
    uint32_t processParentFlags(const AffineTransform& parentTransform, uint32_t parentFlags) {
        uint32_t flags = parentFlags;
        if (transformUpdated_) flags |= kVisitTransformDirty;
        if (contentSizeDirty_) flags |= kVisitContentSizeDirty;
        // Cheap enough to do always; the flag tells subclasses whether cached vertices are stale.
        modelViewTransform_ = getNodeToParentTransform().then(parentTransform);
        transformUpdated_ = false;
        contentSizeDirty_ = false;
        return flags;
    }
    // Children with z < 0, then this node's draw, then the rest.
    void visitChildren(Renderer* renderer, uint32_t flags);

    std::vector<Node*> children_;
    Node* parent_ = nullptr;
    bool reorderChildDirty_ = false;

    int tag_ = kInvalidTag;
    std::string name_;
    void* userData_ = nullptr;
    Ref* userObject_ = nullptr;

    Vec2 position_;
    Vec2 anchorPoint_;
    Vec2 anchorPointInPoints_;
    Size contentSize_;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    float rotation_ = 0.0f;
    bool ignoreAnchorPointForPosition_ = false;
    int localZOrder_ = 0;
    unsigned int orderOfArrival_ = 0;
    bool visible_ = true;

    Color3B realColor_;
    Color3B displayedColor_;
    uint8_t realOpacity_ = 255;
    uint8_t displayedOpacity_ = 255;
    bool cascadeColorEnabled_ = false;
    bool cascadeOpacityEnabled_ = false;

    mutable AffineTransform transform_;
    mutable bool transformDirty_ = true;
    // World transform computed during the last visit.
    AffineTransform modelViewTransform_;
    mutable bool transformUpdated_ = true;  // changed since the last visit
    bool contentSizeDirty_ = true;

    bool running_ = false;
    bool detaching_ = false;

    Scheduler* scheduler_ = nullptr;
    ActionManager* actionManager_ = nullptr;
    EventDispatcher* eventDispatcher_ = nullptr;
};

}  // namespace eng
