/*
 * Moves the game world under a fixed screen to give the effect of a camera. On each visit an
 * active camera measures how far the followed node has moved, slides the important area, steps its
 * animation, sets its own position and finally gives the game world its place.
 * transformToRestrictivePosition does the arithmetic for all of these, so a camera position here
 * is the world node's position, not a point in the level. Zoom is not stored but read from the
 * world's scale.
 */
#include "game/levels/nodes/LHCamera.h"

#include <cmath>

#include "engine/scene/Director.h"

#include "game/levels/LHDictionary.h"
#include "game/levels/LHNodeTypeRegistry.h"
#include "game/levels/LHScene.h"
#include "game/levels/LHUtils.h"

LH_REGISTER_NODE_TYPE("LHCamera", LHCamera)

namespace {

eng::Size sceneSize(eng::Node* node) {
    LHScene* scene = LHNodeProtocol::sceneOfNode(node);
    return scene ? scene->getContentSize() : eng::Size();
}

bool finite(const eng::Rect& r) {
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height);
}

// Whether a slide starts on one axis: the node stopped or turned back (d / last <= 0, where
// a first move from rest counts by its own sign).
bool turnedBack(float d, float last) { return last != 0 ? d * last <= 0 : d <= 0; }

}  // namespace

LHCamera* LHCamera::nodeWithDictionary(LHDictionary* dict, eng::Node* parent) {
    LHCamera* node = new LHCamera();
    return autoreleasedOrNull(node, node->initWithDictionary(dict, parent));
}

bool LHCamera::isLHCamera(eng::Node* node) { return dynamic_cast<LHCamera*>(node) != nullptr; }

bool LHCamera::initWithDictionary(LHDictionary* dict, eng::Node* parent) {
    if (!dict || !eng::Node::init()) return false;
    // The camera must be in the tree before the scene is looked up from it further down.
    if (parent) parent->addChild(this);
    loadGenericInfoFromDictionary(dict);
    loadTransformationInfoFromDictionary(dict);

    if (dict->hasKey("followedNodeUUID")) followed_.setUUID(dict->stringForKey("followedNodeUUID"));
    active_ = dict->boolForKey("activeCamera");
    restrictToGameWorld_ = dict->boolForKey("restrictToGameWorld");
    createAnimationsFromDictionary(dict);

    LHScene* scene = sceneOfNode(this);
    const eng::Rect world = scene ? scene->getGameWorldRect() : eng::Rect();
    // A zero rectangle means the scene sets no limit, so it is passed over without a message.
    if (restrictToGameWorld_ && !(world == eng::Rect())) {
        if (!finite(world) || world.size.width == 0 || world.size.height == 0) {
            LHUtils::printMessage("\nERROR: Camera \"%s\": the game world rectangle is empty or infinite; the view "
                                  "is not restricted.\n",
                                  getName().c_str());
            restrictToGameWorld_ = false;
        }
    }
    const eng::Size s = sceneSize(this);
    const eng::Vec2 p = getPosition();
    // The file gives the level point to centre on; this turns it into a world position. In a 960
    // by 640 scene, (100, 200) becomes (380, 120). The base setter is called because the value has
    // already been through the transform.
    eng::Node::setPosition(transformToRestrictivePosition(eng::Vec2(s.width * 0.5f - p.x, s.height * 0.5f - p.y)));

    minZoom_ = 0.1f;
    const eng::Size r(std::fabs(world.size.width), std::fabs(world.size.height));
    if (restrictToGameWorld_ && (s.width < r.width || s.height < r.height)) {
        // The larger ratio is needed to cover both axes: a 960 by 640 scene over a 1920 by 960
        // world gives 0.5 and 0.67, so 0.67 is kept. The size is made positive first because the
        // rectangle's height may be negative.
        minZoom_ = std::fmax(s.width / r.width, s.height / r.height);
    }

    // The "offset" key stands for the whole group: without it none of these settings is read and
    // the zoom is left alone.
    if (dict->hasKey("offset")) {
        zoomOnPinch_ = dict->boolForKey("zoomOnPinchOrScroll");
        lockX_ = dict->boolForKey("lockX");
        lockY_ = dict->boolForKey("lockY");
        importantArea_ = dict->sizeForKey("importantArea");
        smoothMovement_ = dict->boolForKey("smoothMovement");
        offsetUnit_ = dict->pointForKey("offset");
        setZoomValue(dict->floatForKey("zoomValue"));
    }
    return true;
}

eng::Node* LHCamera::gameWorld() {
    LHScene* scene = sceneOfNode(this);
    return scene ? scene->getGameWorldNode() : nullptr;
}

eng::Node* LHCamera::followedNode() { return followed_.get(this); }

void LHCamera::followNode(eng::Node* node) {
    if (!followed_.set(node, this))
        LHUtils::printMessage("\nERROR: Camera \"%s\" cannot follow \"%s\": it is inside that node.\n",
                              getName().c_str(), node->getName().c_str());
}

float LHCamera::getZoomValue() {
    eng::Node* world = gameWorld();
    return world ? world->getScaleX() : 1.0f;
}

void LHCamera::setZoomValue(float zoom) {
    if (eng::Node* world = gameWorld()) world->setScale(zoom);
}

bool LHCamera::restrictionRect(eng::Rect& rect) {
    if (!restrictToGameWorld_) return false;
    LHScene* scene = sceneOfNode(this);
    if (!scene || scene->getGameWorldRect() == eng::Rect()) return false;
    rect = scene->getGameWorldRect();
    return true;
}

// With a followed node the unlocked axes do not depend on p, so passing a result through again
// gives the same value. That matters because one visit calls this several times.
eng::Vec2 LHCamera::transformToRestrictivePosition(const eng::Vec2& p) {
    const eng::Size s = sceneSize(this);
    const float z = getZoomValue();
    eng::Node* world = gameWorld();
    eng::Vec2 result = p;
    if (eng::Node* f = followedNode()) {
        eng::Vec2 g = f->getPosition();
        // A node nested deeper than the game world has its position in some other space, so it is
        // converted through world space.
        if (f->getParent() != world && world) g = world->convertToNodeSpaceAR(f->convertToWorldSpaceAR(eng::Vec2()));
        // In a scene 960 wide, a node at x = 1000 with zoom 0.5 puts the world at 480 - 500 = -20,
        // before the area offset is taken off.
        if (!lockX_) result.x = s.width * 0.5f - g.x * z - areaOffset_.x;
        if (!lockY_) result.y = s.height * 0.5f - g.y * z - areaOffset_.y;
        // The offset is added on locked axes too; callers that need the old value there put it
        // back themselves.
        result += eng::Vec2(offsetUnit_.x * s.width, offsetUnit_.y * s.height);
    }
    eng::Rect r;
    if (restrictionRect(r)) {
        // Open to the right: the world may go on beyond its rectangle that way.
        r = eng::Rect(r.origin.x * z, r.origin.y * z, 1e18f, r.size.height * z);
        // The huge width makes this bound so low that it has no effect; the next line keeps the
        // left edge from entering the screen.
        result.x = std::fmax(result.x, s.width - (r.origin.x + r.size.width));
        result.x = std::fmin(result.x, -r.origin.x);
        // These bounds take origin.y as the top edge and a negative height. With top 960, height
        // -960, zoom 1 and a scene 640 high, y stays between -320 and 0. In a world too short for
        // the scene the second bound wins, which holds the top edge.
        result.y = std::fmin(result.y, -(r.origin.y + r.size.height));
        result.y = std::fmax(result.y, s.height - r.origin.y);
    }
    return result;
}

void LHCamera::setPosition(const eng::Vec2& p) {
    if (!active_) {
        eng::Node::setPosition(p);
        return;
    }
    eng::Vec2 view = transformToRestrictivePosition(p);
    if (lockX_) view.x = p.x;
    if (lockY_) view.y = p.y;
    eng::Node::setPosition(view);
}

void LHCamera::setSceneView() {
    if (!active_) return;
    if (eng::Node* world = gameWorld()) world->setPosition(transformToRestrictivePosition(getPosition()));
}

void LHCamera::setPosValue(float) {
    if (eng::Node* world = gameWorld()) world->setPosition(transformToRestrictivePosition(getPosition()));
}

// Takes the followed node's move since the last visit. A slide already under way advances first;
// the turn test then sets a new target, which takes effect from the next move.
void LHCamera::slideImportantArea(const eng::Vec2& d) {
    const eng::Size s = sceneSize(this);
    // x: the node is shown on the side it comes from; the area slides over when it turns.
    if (slidingX_) {
        const float old = areaOffset_.x;
        // Smooth movement works out as old + d / 2, so a move of 10 shifts the area by 5 and the
        // slide takes twice the distance.
        areaOffset_.x = smoothMovement_ ? (old + d.x) * 0.5f + old * 0.5f : old + d.x;
        if ((areaSign_.x > 0 && areaOffset_.x < areaTarget_.x) || (areaSign_.x <= 0 && areaOffset_.x > areaTarget_.x)) {
            areaOffset_.x = areaTarget_.x;
            slidingX_ = false;
        }
    }
    if (turnedBack(d.x, lastDelta_.x)) {
        // With a width of 0.25 in a scene 960 wide, a turn to the right sets the target to +120,
        // which shows the node 120 left of centre. A stop on this axis counts as a turn as well
        // and takes the same side as a move to the right.
        areaSign_.x = d.x >= 0 ? -1.0f : 1.0f;
        areaTarget_.x = -(importantArea_.width * s.width) * 0.5f * areaSign_.x;
        slidingX_ = true;
    }
    // y: the same with the senses turned round (y grows upwards on screen).
    if (slidingY_) {
        const float old = areaOffset_.y;
        areaOffset_.y = smoothMovement_ ? (old + d.y) * 0.5f + old * 0.5f : old + d.y;
        if ((areaSign_.y > 0 && areaOffset_.y > areaTarget_.y) || (areaSign_.y <= 0 && areaOffset_.y < areaTarget_.y)) {
            areaOffset_.y = areaTarget_.y;
            slidingY_ = false;
        }
    }
    if (turnedBack(d.y, lastDelta_.y)) {
        areaSign_.y = d.y >= 0 ? 1.0f : -1.0f;
        areaTarget_.y = importantArea_.height * s.height * 0.5f * areaSign_.y;
        slidingY_ = true;
    }
    lastDelta_ = d;
}

void LHCamera::performVisit(float dt) {
    if (!active_) return;
    eng::Node* f = followedNode();
    if (f) {
        const eng::Vec2 p = f->getPosition();
        // A zero vector marks that no position has been recorded yet. The first visit then records
        // one and sets the starting offset, and since nothing has moved, no slide begins.
        if (lastPosition_ == eng::Vec2()) {
            const eng::Size s = sceneSize(this);
            lastPosition_ = p;
            areaOffset_ = eng::Vec2(-importantArea_.width * s.width * 0.5f, importantArea_.height * s.height * 0.5f);
        }
        if (!(p == lastPosition_)) slideImportantArea(p - lastPosition_);
        lastPosition_ = p;
    }
    // The animation runs before the view is worked out, so what it changes on the camera counts in
    // this frame.
    visitActiveAnimation(dt);
    if (f) {
        eng::Vec2 view = transformToRestrictivePosition(f->getPosition());
        // A locked axis keeps the camera where it is (the view never moves along it).
        if (lockX_) view.x = getPositionX();
        if (lockY_) view.y = getPositionY();
        // The override transforms the view once more and keeps locked axes as given, which is why
        // they were restored just above.
        setPosition(view);
    }
    setSceneView();
}

void LHCamera::visit(eng::Renderer* renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags) {
    performVisit(eng::Director::getInstance()->getDeltaTime());
    eng::Node::visit(renderer, parentTransform, parentFlags);
    drawn_ = true;
}
