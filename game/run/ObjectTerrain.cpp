/*
 * Keeps ground under the car with four pieces in a two-by-two grid. init loads the first slot
 * before the others, since its size spaces them, then setBackLayer starts each piece's coins,
 * birds and police. Each update finds the piece under the car and lets rearrange carry one piece
 * from the side the car leaves to the side it nears; that piece's partner follows 0.3 s later. A
 * piece the car has visited is loaded afresh when it moves, the others just shift. Slots count
 * from 0 in the arrays, from 1 in currentPiece_ and the rules.
 */
#include "game/run/ObjectTerrain.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include <box2d/box2d.h>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "game/app/SonoAudioEngine.h"
#include "game/garage/PlayerProgress.h"
#include "game/levels/LHAsset.h"
#include "game/levels/LHGameWorldNode.h"
#include "game/levels/LHSprite.h"
#include "game/levels/physics/LHBox2dWorld.h"
#include "game/levels/physics/LHPhysicsProtocol.h"
#include "game/run/CarObject.h"
#include "game/run/CarWorld.h"
#include "game/run/ObjectFlock.h"

namespace {

const char* const kTag = "ObjectTerrain";
// A flying bird's tag: it never takes off again.
constexpr int kFlyingBird = 21;
// The other row (column) comes to the side the car is nearer to once the car's offset in its
// row passes 5/8 of a piece (up or right) or falls under 3/8 (down or left). The quarter piece
// between the two keeps a car circling near the middle from reloading pieces back and forth,
// and every edge is still 3/8 of a piece away when a move starts.
constexpr float kFarSide = 5.0f / 8.0f;
constexpr float kNearSide = 3.0f / 8.0f;

// The pattern must take exactly one int. A result longer than 31 characters is cut off, not
// overrun.
std::string format(const char* pattern, int n) {
    char name[32];
    std::snprintf(name, sizeof name, pattern, n);
    return name;
}

}  // namespace

ObjectTerrain* ObjectTerrain::create(LHGameWorldNode* worldNode, CarObject* car) {
    auto* terrain = new ObjectTerrain();
    if (!terrain->init(worldNode, car)) {
        delete terrain;
        return nullptr;
    }
    terrain->autorelease();
    return terrain;
}

ObjectTerrain::~ObjectTerrain() {
    // init sets worldNode_ only once its checks have passed, so an object deleted by a failed
    // create has nothing to undo.
    if (!worldNode_) return;
    // Pending partner moves call back into this object.
    worldNode_->stopAllActionsByTag(kDelayedMoveTag);
    // Box2D destroys a body's joints with it, so the friction joints made in setBackLayer end here
    // too.
    if (ground_) worldNode_->getBox2dWorld()->destroyBodySafely(ground_);
}

// The car must already have its sprite: the per-frame code uses getCarSprite() without testing it.
bool ObjectTerrain::init(LHGameWorldNode* worldNode, CarObject* car) {
    if (!eng::Node::init() || !worldNode || !car || !car->getCarSprite()) return false;
    worldNode_ = worldNode;
    car_ = car;
    carType_ = car->getCarType();
    // Held to int range: a broken save may hold any number.
    terrainMode_ = static_cast<int>(std::min<long long>(INT_MAX, PlayerProgress::missionLevel() + 1LL));
    currentPiece_ = 1;

    // This must come before create2 to create4, which read step(0) for their places; with slot 0
    // empty they would all land on the origin.
    loadPiece(0, firstPieceName(), eng::Vec2(0, 0));
    create2();
    create3();
    create4();
    for (int i = 0; i < 4; ++i) setBackLayer(pieces_[i].get());
    placeCarOnStart();
    return true;
}

// --- Names --------------------------------------------------------------------------------

std::string ObjectTerrain::firstPieceName() const {
    // Later choices overwrite earlier ones: the car's theme replaces the plain random piece, and a
    // terrain mode of 1 to 3 replaces both.
    std::string name = format("W1S%i", eng::random(1, 29));
    if (eng::random(0, 1) == 0) name = format("W1S%i", eng::random(200, 219));
    switch (LHSprite::carTheme(carType_)) {
        case LHSprite::CarTheme::Car4: name = format("Start%i", eng::random(4, 5)); break;
        case LHSprite::CarTheme::Car14: name = format("Start%i", eng::random(1, 3)); break;
        case LHSprite::CarTheme::Car17: name = format("Start%i", eng::random(6, 8)); break;
        case LHSprite::CarTheme::Default: break;
    }
    // The mode is the mission level plus one, so level 0 starts on "T1" and level 2 on "T3"; from
    // level 3 on the theme or random piece stands.
    if (terrainMode_ >= 1 && terrainMode_ <= 3) name = format("T%i", terrainMode_);
    return name;
}

std::string ObjectTerrain::laterPieceName(int i) const {
    // The fourth slot gets the fixed "W1S30" unless a mode of 1 to 3 overrides it. Mode 1 repeats
    // "T1" in every slot, while modes 2 and 3 draw from the first 29 pieces only.
    std::string name = i == 3 ? "W1S30" : format("W1S%i", eng::random(1, 258));
    if (terrainMode_ == 1) name = "T1";
    if (terrainMode_ == 2 || terrainMode_ == 3) name = format("W1S%i", eng::random(1, 29));
    return name;
}

// --- Pieces -------------------------------------------------------------------------------

void ObjectTerrain::loadPiece(int i, const std::string& name, const eng::Vec2& at) {
    const std::string nodeName = "terrain" + std::to_string(i + 1);
    // "NodeData" is required because its size serves both as the grid step and as the area in
    // which the car counts as being on the piece.
    auto usable = [](LHAsset* piece) { return piece && piece->getParent() && piece->getChildByName("NodeData"); };
    pieceNames_[i] = name;
    eng::RefPtr<LHAsset> piece = LHAsset::createWithName(nodeName, name + ".lhasset", worldNode_.get());
    if (!usable(piece.get()) && name != kFallbackPiece) {
        pieceNames_[i] = kFallbackPiece;
        eng::logTagged(kTag, "piece \"%s\" has no data or no \"NodeData\"; \"%s\" instead", name.c_str(), kFallbackPiece);
        // The rejected piece may already hang in the world node under the same node name, so it
        // has to go before the fallback is made.
        if (piece) piece->removeFromParentAndCleanup(true);
        piece = LHAsset::createWithName(nodeName, std::string(kFallbackPiece) + ".lhasset", worldNode_.get());
    }
    // Without even that (broken data, which --validate reports) the slot holds a piece the car
    // is never found in.
    if (!usable(piece.get())) eng::logTagged(kTag, "piece \"%s\" has no data either", kFallbackPiece);
    pieces_[i] = piece;
    if (!piece) {
        pieceFrames_[i] = nullptr;
        return;
    }
    // The flag reads the other way round from its name: true means the car has not been found on
    // this piece since it was loaded. update clears it, and moveSlot uses it to choose between
    // shifting and reloading.
    piece->setCarOnIt(true);
    piece->setLocalZOrder(11);
    // Tags 101 to 104 identify the slots; a piece's "Back" node gets the same tag plus 100, 201 to
    // 204. setBackLayer, moveSlot and removePiece rely on both.
    piece->setTag(101 + i);
    eng::Node* frame = piece->getChildByName("NodeData");
    if (frame) {
        const eng::Size size = frame->getContentSize();
        // The enlarged size spaces the pieces as well as widening the car test: a frame of 1000 by
        // 800 puts the neighbours 1130 and 840 points away.
        frame->setContentSize(eng::Size(size.width * 1.13f, size.height * 1.05f));
    }
    pieceFrames_[i] = frame;
    piece->setPosition(at);
}

void ObjectTerrain::removePiece(int i) {
    // The list holds plain pointers to the piece's children, so it must be emptied before they are
    // destroyed.
    birds_[i].clear();
    LHAsset* piece = pieces_[i].get();
    if (!piece) return;
    // "Back" was moved out of the piece into the world node, so removing the piece would leave it
    // behind.
    worldNode_->removeChildByTag(piece->getTag() + 100, true);
    piece->removeAllJoint();
    piece->removeAllChildrenWithCleanup(true);
    piece->removeFromParentAndCleanup(true);
    // The slot's reference goes last because it keeps piece valid through the calls above.
    pieces_[i].reset();
    pieceFrames_[i] = nullptr;
}

// An empty slot, or one without "NodeData", has size zero, so anything spaced by it lands on its
// neighbour's position.
eng::Size ObjectTerrain::step(int i) const {
    return pieceFrames_[i] ? pieceFrames_[i]->getContentSize() : eng::Size(0, 0);
}

eng::Vec2 ObjectTerrain::at(int i) const { return pieces_[i] ? pieces_[i]->getPosition() : eng::Vec2(0, 0); }

bool ObjectTerrain::carInside(int i) const {
    if (!pieceFrames_[i]) return false;
    // The frame's box is in the piece's own space, so the piece's position is taken off first:
    // with the piece at (1130, 0) and the car at (1500, 200), the point tested is (370, 200).
    return pieceFrames_[i]->getBoundingBox().containsPoint(car_->getCarSprite()->getPosition() - at(i));
}

void ObjectTerrain::createInSlot(int i) {
    const eng::Size s = step(0);
    // These are the starting places. When moveSlot reloads a piece it lands here first and is then
    // put on its real target.
    const eng::Vec2 grid[4] = {eng::Vec2(0, 0), eng::Vec2(0, s.height), eng::Vec2(s.width, 0),
                               eng::Vec2(s.width, s.height)};
    loadPiece(i, laterPieceName(i), grid[i]);
}

void ObjectTerrain::create1() { createInSlot(0); }
void ObjectTerrain::create2() { createInSlot(1); }
void ObjectTerrain::create3() { createInSlot(2); }
void ObjectTerrain::create4() { createInSlot(3); }

// Returns true only when the slot was moved or reloaded. A piece already on its target gives
// false, so rearrange goes on to its next rule and queues no partner move.
bool ObjectTerrain::moveSlot(int i, const eng::Vec2& target) {
    LHAsset* piece = pieces_[i].get();
    if (!piece || piece->getPosition() == target) return false;
    // The piece under the car stays put: the rules bring the others around it.
    if (carInside(i)) return false;
    // Not yet visited: the same piece is shifted, and its "Back", a child of the world node, has
    // to be moved by the same amount.
    if (piece->getCarOnIt()) {
        const eng::Vec2 by = target - piece->getPosition();
        piece->setPosition(target);
        if (eng::Node* back = worldNode_->getChildByTag(piece->getTag() + 100)) back->setPosition(back->getPosition() + by);
        return true;
    }
    removePiece(i);
    switch (i) {
        case 0: create1(); break;
        case 1: create2(); break;
        case 2: create3(); break;
        default: create4(); break;
    }
    if (pieces_[i]) {
        // The position must be set before setBackLayer, which places "Back" from it.
        pieces_[i]->setPosition(target);
        setBackLayer(pieces_[i].get());
    }
    return true;
}

void ObjectTerrain::placeCarOnStart() {
    LHAsset* piece = pieces_[0].get();
    eng::Node* start = piece ? piece->getChildByName("Start1") : nullptr;
    LHSprite* carSprite = car_->getCarSprite();
    if (!start || !carSprite->getParent()) {
        eng::logTagged(kTag, "slot 1 has no \"Start1\"; the car stays where it is");
        return;
    }
    // "Start1" is given in the piece's space and the sprite in its parent's, so the point goes
    // through world space.
    carSprite->setPosition(carSprite->getParent()->convertToNodeSpace(piece->convertToWorldSpace(start->getPosition())));
}

// --- Content ------------------------------------------------------------------------------

b2Body* ObjectTerrain::groundBody() {
    // Made on first use: a default body definition gives a static body at the origin, and without
    // fixtures it collides with nothing. All friction joints share it.
    if (!ground_) {
        b2BodyDef def;
        ground_ = worldNode_->getBox2dWorld()->CreateBody(&def);
    }
    return ground_;
}

// Call this once per loaded piece, after its position is set. A second call would add another
// friction joint and another set of running actions to the same children.
void ObjectTerrain::setBackLayer(LHAsset* piece) {
    if (!piece) return;
    const int i = piece->getTag() - 101;
    if (i < 0 || i > 3) return;
    birds_[i].clear();

    // The reference keeps "Back" alive between leaving the piece and joining the world node, and
    // passing false keeps its actions. Its position was relative to the piece, so the piece's is
    // added.
    if (eng::RefPtr<eng::Node> back = piece->getChildByName("Back")) {
        back->removeFromParentAndCleanup(false);
        worldNode_->addChild(back.get());
        back->setPosition(piece->getPosition() + back->getPosition());
        back->setTag(piece->getTag() + 100);
    }
    worldNode_->setLocalZOrder(3);

    int coins = 0;
    const std::vector<eng::Node*> children = piece->getChildren();
    for (eng::Node* child : children) {
        LHNodeProtocol* node = LHNodeProtocol::LHGetNodeProtocol(child);
        if (!node) continue;
        auto tagged = [node](const char* tag) { return node->containsTag(tag); };
        // Up and down by the same 20 points, so the node does not drift however often the 1.2 s
        // cycle repeats.
        auto bob = [child] {
            child->runAction(eng::RepeatForever::create(eng::Sequence::create(
                eng::MoveBy::create(0.6f, eng::Vec2(0, 20)), eng::MoveBy::create(0.6f, eng::Vec2(0, -20)))));
        };

        // The first matching branch wins. A node with both "CCAR" and "FOLCK" gets no friction
        // joint here and can still reach the police branch.
        if (tagged("CCAR") && !tagged("FOLCK")) {
            if (b2Body* body = LHPhysicsProtocol::LHGetBox2dBody(child)) {
                b2FrictionJointDef def;
                def.bodyA = groundBody();
                def.bodyB = body;
                // A friction joint acts on velocities only and does not pull its anchors together,
                // so they may lie far apart. It brakes a knocked body's slide and spin until it
                // rests, with at most 6.5 N and 6.5 N·m.
                def.localAnchorA.SetZero();
                def.localAnchorB.SetZero();
                def.collideConnected = true;
                def.maxForce = 6.5f;
                def.maxTorque = 6.5f;
                worldNode_->getBox2dWorld()->CreateJoint(&def);
            }
            if (tagged("SHILD")) bob();
        } else if (tagged("SHILD") || tagged("MAGNET")) {
            bob();
        } else if (tagged("FOLCK")) {
            // On the police car itself, so that it goes with the car's piece.
            eng::RefPtr<CarObject> car = car_;
            // The action holds its own reference to the car and does not capture this, so it
            // depends on neither the terrain nor the piece's slot. A node of another class is
            // ignored.
            child->runAction(eng::Sequence::create(eng::DelayTime::create(0.2f), eng::CallFuncN::create([car](eng::Node* police) {
                if (auto* flock = dynamic_cast<ObjectFlock*>(police)) flock->initObject(car.get());
            })));
        } else if (tagged("COIN")) {
            // 0.1, 0.2 … 0.5, then 0 and round again, so a line of coins spins in a wave.
            const float delay = 0.1f * static_cast<float>(++coins % 6);
            const std::string prefix = coinPrefix(carType_, false);
            // On the coin itself, so that it goes with the coin when its piece is replaced.
            child->runAction(eng::Sequence::create(eng::DelayTime::create(delay),
                                                   eng::CallFuncN::create([prefix](eng::Node* coin) { spinCoin(coin, prefix); })));
        } else if (tagged("COINL")) {
            const std::string prefix = coinPrefix(carType_, true);
            // The frames run backwards from 1, giving a turn of 0.6 s; unlike the small coins,
            // these all start at once.
            animateForever(child, {prefix + "1", prefix + "6", prefix + "5", prefix + "4", prefix + "3", prefix + "2"}, 0.1f);
        } else if (tagged("BIRD")) {
            auto* bird = dynamic_cast<LHSprite*>(child);
            if (!bird) continue;
            // With both bounds included, kind 1 comes up five times in eight and kinds 2, 3 and 4
            // once in eight each.
            const int kind = eng::random(0, 1) == 0 ? eng::random(1, 4) : 1;
            if (carType_ == 4) {
                bird->setSpriteFrame("bat5");
            } else {
                bird->setSpriteFrame(format("Bird%i-3", kind));
                bird->setScale(1.3f);
            }
            // The tag stores the kind until take-off, when updateBird needs it to pick the flying
            // frames.
            bird->setTag(kind);
            bird->setRotation(static_cast<float>(eng::random(0, 360)));
            birds_[i].push_back(bird);
        }
    }
}

std::string ObjectTerrain::coinPrefix(int car, bool large) {
    switch (LHSprite::carTheme(car)) {
        case LHSprite::CarTheme::Car4: return large ? "CL-4-" : "C-4-";
        case LHSprite::CarTheme::Car14: return large ? "CL-3-" : "C-3-";
        case LHSprite::CarTheme::Car17: return large ? "CL-5-" : "C-5-";
        case LHSprite::CarTheme::Default: break;
    }
    return large ? "CoinL-" : "Coin-";
}

void ObjectTerrain::animateForever(eng::Node* node, const std::vector<std::string>& frames, float delay) {
    eng::Animation* animation = eng::Animation::create();
    for (const std::string& frame : frames) animation->addSpriteFrameWithName(frame);
    // With no frames there is nothing to repeat, so the node keeps its still picture.
    if (animation->getFrames().empty()) return;
    animation->setDelayPerUnit(delay);
    node->runAction(eng::RepeatForever::create(eng::Animate::create(animation)));
}

void ObjectTerrain::spinCoin(eng::Node* coin, const std::string& prefix) {
    std::vector<std::string> frames;
    for (int i = 1; i <= 6; ++i) frames.push_back(prefix + std::to_string(i));
    animateForever(coin, frames, 0.1f);
}

// Gives a single coin the small coins' spin at once, without the staggered start used in
// setBackLayer.
void ObjectTerrain::addCoinAnimation(eng::Sprite* coin) {
    if (coin) spinCoin(coin, coinPrefix(carType_, false));
}

void ObjectTerrain::updateBird(LHSprite* bird) {
    if (!bird || bird->getTag() == kFlyingBird || !bird->getParent()) return;
    // Brings the car into the space of the bird's piece, where the bird's own position is
    // measured.
    const eng::Vec2 car = car_->getCarSprite()->getPosition() - bird->getParent()->getPosition();
    if (bird->getPosition().distance(car) >= 150.0f) return;

    const eng::Size area = worldNode_->getParent() ? worldNode_->getParent()->getContentSize() : eng::Size(0, 0);
    const int w = static_cast<int>(area.width), h = static_cast<int>(area.height);
    // The flight ends anywhere from one full width or height on one side to the same on the other.
    // Without a parent the area is zero, and the bird fades where it sits.
    const float dx = static_cast<float>(eng::random(0, 2 * w) - w);
    const float dy = static_cast<float>(eng::random(0, 2 * h) - h);
    // Read before the tag is overwritten below; the frame names still need it.
    const int kind = bird->getTag();
    // Taking x before y measures the angle clockwise from straight up, as node rotation does: a
    // flight of (100, 0) turns the bird by about 90 degrees, to the right.
    bird->setRotation(std::atan2(dx, dy) * 57.32484f);
    bird->setTag(kFlyingBird);
    // Growth, flight and wing beat are separate actions running together: the bird doubles in size
    // over the first 2 s of the 4 s flight, then fades and hides.
    bird->runAction(eng::ScaleBy::create(2.0f, 2.0f));
    bird->runAction(eng::Sequence::create(eng::MoveBy::create(4.0f, eng::Vec2(dx, dy)), eng::FadeTo::create(0.3f, 0),
                                          eng::Hide::create()));
    if (CarWorld* world = CarWorld::of(worldNode_.get())) world->addScaredBird();
    SonoAudioEngine::getInstance()->playEffect("sounds/bird.caf", false, 0.5f);
    std::vector<std::string> frames;
    if (carType_ == 4) {
        for (int f = 1; f <= 6; ++f) frames.push_back(format("bat%i", f));
    } else {
        for (int f = 1; f <= 5; ++f) frames.push_back("Bird" + std::to_string(kind) + "-" + std::to_string(f));
    }
    animateForever(bird, frames, 0.07f);
}

// --- Per frame ----------------------------------------------------------------------------

void ObjectTerrain::update(float dt) {
    (void)dt;
    const eng::Vec2 car = car_->getCarSprite()->getPosition();
    // All four offsets are needed, because a rule in rearrange may measure from a slot other than
    // the one the car is on.
    for (int i = 0; i < 4; ++i) carOffsets_[i] = car - at(i);
    // The first box that holds the car wins where boxes overlap. If none does, currentPiece_ keeps
    // its last value and the rules go on working from it.
    for (int i = 0; i < 4; ++i) {
        if (pieceFrames_[i] && pieceFrames_[i]->getBoundingBox().containsPoint(carOffsets_[i])) {
            pieces_[i]->setCarOnIt(false);
            currentPiece_ = i + 1;
            break;
        }
    }
    // Runs before the birds are checked, so a piece reloaded in this frame already offers its new
    // birds.
    rearrange();
    for (const std::vector<LHSprite*>& list : birds_) {
        // A copy: the scene's counter is called from inside, and a scene may do anything there.
        const std::vector<LHSprite*> birds = list;
        for (LHSprite* bird : birds) updateBird(bird);
    }
}

// Makes at most one immediate move per call. With pieces 840 high, slot 1 at y 0 and slot 2 at y
// 840, a car at offset 200 is under the limit of 315, so slot 2 goes to y -840 and slot 4 follows
// through reCreate2.
void ObjectTerrain::rearrange() {
    struct Rule {
        int rowOrColumn[2];  // slots the car must be in (1-4)
        int base;            // the slot whose offset and place decide
        bool vertical;       // rows move (y) or columns (x)
        bool farSide;        // up / right, or down / left
        int mover;           // the slot moved at once
        int sizeOf;          // whose size spaces the mover from the base
        void (ObjectTerrain::*partner)();
    };
    // The first four rules move the other row up or down, the last four the other column right or
    // left. Their order is their priority: a column moves only when no row rule has moved a piece.
    static const Rule rules[8] = {
        {{1, 3}, 1, true, true, 2, 1, &ObjectTerrain::reCreate1},
        {{1, 3}, 1, true, false, 2, 1, &ObjectTerrain::reCreate2},
        {{2, 4}, 2, true, true, 1, 2, &ObjectTerrain::reCreate3},
        {{2, 4}, 2, true, false, 1, 2, &ObjectTerrain::reCreate4},
        {{1, 2}, 1, false, true, 3, 1, &ObjectTerrain::reCreate5},
        {{1, 2}, 1, false, false, 3, 1, &ObjectTerrain::reCreate6},
        {{3, 4}, 3, false, true, 1, 3, &ObjectTerrain::reCreate7},
        {{3, 4}, 3, false, false, 1, 1, &ObjectTerrain::reCreate8},
    };
    for (const Rule& rule : rules) {
        if (currentPiece_ != rule.rowOrColumn[0] && currentPiece_ != rule.rowOrColumn[1]) continue;
        const int base = rule.base - 1, mover = rule.mover - 1;
        const eng::Size baseSize = step(base), spacing = step(rule.sizeOf - 1);
        const float offset = rule.vertical ? carOffsets_[base].y : carOffsets_[base].x;
        const float extent = rule.vertical ? baseSize.height : baseSize.width;
        // For an extent of 840, an offset above 525 triggers the far side and one below 315 the
        // near side; from 315 to 525 neither does.
        if (rule.farSide ? offset <= extent * kFarSide : offset >= extent * kNearSide) continue;
        const float by = rule.vertical ? spacing.height : spacing.width;
        const eng::Vec2 from = at(base), was = at(mover);
        // Only the coordinate across the row or column changes; the mover keeps its other one and
        // so stays in line with its partner.
        const eng::Vec2 target = rule.vertical ? eng::Vec2(was.x, from.y + (rule.farSide ? by : -by))
                                               : eng::Vec2(from.x + (rule.farSide ? by : -by), was.y);
        // A refused move, with the piece in place already or under the car, lets later rules try,
        // so a car near a corner gets its row first and its column in a following frame.
        if (!moveSlot(mover, target)) continue;
        scheduleDelayedMove(rule.partner);
        return;
    }
}

void ObjectTerrain::scheduleDelayedMove(void (ObjectTerrain::*move)()) {
    // The wait runs on the world node and captures this without holding it, which is why the
    // destructor stops actions by this tag.
    eng::Action* action = eng::Sequence::create(eng::DelayTime::create(0.3f), eng::CallFunc::create([this, move] { (this->*move)(); }));
    action->setTag(kDelayedMoveTag);
    worldNode_->runAction(action);
}

// Positions are read when the move runs.
void ObjectTerrain::reCreate1() { moveSlot(3, eng::Vec2(at(3).x, at(0).y + step(0).height)); }
// The partner goes through moveSlot too, so it stays where it is if the car has driven onto it
// during the 0.3 s.
void ObjectTerrain::reCreate2() { moveSlot(3, eng::Vec2(at(3).x, at(0).y - step(0).height)); }
void ObjectTerrain::reCreate3() { moveSlot(2, eng::Vec2(at(2).x, at(1).y + step(1).height)); }
void ObjectTerrain::reCreate4() { moveSlot(2, eng::Vec2(at(2).x, at(1).y - step(1).height)); }
void ObjectTerrain::reCreate5() { moveSlot(3, eng::Vec2(at(0).x + step(0).width, at(3).y)); }
void ObjectTerrain::reCreate6() { moveSlot(3, eng::Vec2(at(0).x - step(0).width, at(3).y)); }
// Here and in reCreate8 slot 2 is placed from slot 4, its neighbour in the same row, not from slot
// 3, which the rule itself measured from.
void ObjectTerrain::reCreate7() { moveSlot(1, eng::Vec2(at(3).x + step(2).width, at(1).y)); }
void ObjectTerrain::reCreate8() { moveSlot(1, eng::Vec2(at(3).x - step(0).width, at(1).y)); }

// --- Restart ------------------------------------------------------------------------------

void ObjectTerrain::restart() {
    // Read before the slot is emptied, since at(0) would then give the origin. The new piece takes
    // the old one's place, so the other three still fit around it.
    const eng::Vec2 where = at(0);
    removePiece(0);
    loadPiece(0, "DieS1", where);
    setBackLayer(pieces_[0].get());
    // Needs the new piece in slot 0 at its final position, because the car is set on that piece's
    // "Start1".
    placeCarOnStart();
}
