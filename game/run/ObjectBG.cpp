/*
 * Keeps a repeating ground sprite and four large background pieces around the car. init sets up
 * the ground and the start point, then fills the four slots in order, since the grid spacing is
 * read from the first piece. Each update centres the ground on the car, finds the slot the car is
 * in, and moves at most one row or column to the side the car is heading for. All later placement
 * is relative to where the pieces now stand, not to the start point.
 */
#include "game/run/ObjectBG.h"

#include <cmath>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/Texture2D.h"
#include "game/levels/LHAsset.h"
#include "game/levels/LHGameWorldNode.h"
#include "game/levels/LHSprite.h"
#include "game/run/CarObject.h"

ObjectBG* ObjectBG::create(LHGameWorldNode* worldNode, CarObject* car) {
    auto* bg = new ObjectBG();
    if (!bg->init(worldNode, car)) {
        delete bg;
        return nullptr;
    }
    bg->autorelease();
    return bg;
}

bool ObjectBG::init(LHGameWorldNode* worldNode, CarObject* car) {
    if (!eng::Node::init() || !worldNode || !car || !car->getCarSprite()) return false;
    worldNode_ = worldNode;
    car_ = car;
    isMP_ = worldNode->getisMP();
    currentPiece_ = 1;
    startPoint_ = eng::Vec2(0, 0);
    // A world node without a parent gives a zero size, and update then leaves the ground sprite
    // alone.
    winSize_ = worldNode->getParent() ? worldNode->getParent()->getContentSize() : eng::Size(0, 0);

    textureNumber_ = eng::random(1, 6);
    const std::string texture = "res/hd/Texture" + std::to_string(textureNumber_) + ".png";
    groundSprite_ = eng::Sprite::create(texture, eng::Rect(0, 0, winSize_.width, winSize_.height));
    if (groundSprite_) {
        eng::Texture2D::TexParams params;
        params.minFilter = params.magFilter = eng::Texture2D::Filter::Linear;
        // The window that update cuts is larger than the screen and can start at negative
        // coordinates, so the texture has to tile past its edges.
        params.wrapS = params.wrapT = eng::Texture2D::Wrap::Repeat;
        groundSprite_->getTexture()->setTexParameters(params);
        worldNode->addChild(groundSprite_);
        groundSprite_->setPosition(eng::Vec2(winSize_.width / 2, winSize_.height / 2));
    } else {
        eng::logTagged("ObjectBG", "no ground texture \"%s\"", texture.c_str());
    }

    if (isMP_) {
        eng::Node* start = worldNode->getChildNodeWithName("StartPlayer1");
        // The start marker may be nested, so its position goes from its parent's space through
        // world space into the game world's, where the pieces are placed.
        if (start && start->getParent())
            startPoint_ = worldNode->convertToNodeSpace(start->getParent()->convertToWorldSpace(start->getPosition()));
    }

    create1();
    create2();
    create3();
    create4();
    return true;
}

void ObjectBG::createInSlot(int i) {
    LHAsset* piece = LHAsset::createWithName("BG3", "BG3.lhasset", worldNode_.get());
    if (!piece || !piece->getParent()) eng::logTagged("ObjectBG", "background piece \"BG3\" has no data");
    pieces_[i] = piece;
    pieceFrames_[i] = piece ? piece->getChildByName("NodeData") : nullptr;
    // The spacing for every slot comes from the first piece, so slot 0 must be filled before the
    // others. Without its "NodeData" the size is zero and all four pieces land on the start point.
    const eng::Size s = step(0);
    const eng::Vec2 grid[4] = {eng::Vec2(0, 0), eng::Vec2(0, s.height), eng::Vec2(s.width, 0),
                               eng::Vec2(s.width, s.height)};
    place(i, startPoint_ + grid[i]);
}

void ObjectBG::create1() { createInSlot(0); }
void ObjectBG::create2() { createInSlot(1); }
void ObjectBG::create3() { createInSlot(2); }
void ObjectBG::create4() { createInSlot(3); }

eng::Size ObjectBG::step(int i) const {
    return pieceFrames_[i] ? pieceFrames_[i]->getContentSize() : eng::Size(0, 0);
}

eng::Vec2 ObjectBG::at(int i) const { return pieces_[i] ? pieces_[i]->getPosition() : eng::Vec2(0, 0); }

void ObjectBG::place(int i, const eng::Vec2& p) {
    if (pieces_[i]) pieces_[i]->setPosition(p);
}

void ObjectBG::update(float dt) {
    (void)dt;
    const eng::Vec2 p = car_->getCarSprite()->getPosition();

    // The texture repeats, so its window only needs to wander within a few screens.
    const double w = winSize_.width, h = winSize_.height;
    if (groundSprite_ && w > 0 && h > 0) {
        // fmod keeps the sign of its first argument and ignores that of the second. With a
        // 480-point width the period is 1680, so a car at x = 2000 gives 320 and one at -2000
        // gives -320.
        const double x = std::fmod(static_cast<double>(p.x), 3.5 * w);
        const double y = std::fmod(-static_cast<double>(p.y), -3.2 * h);
        groundSprite_->setTextureRect(eng::Rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(1.5 * w),
                                                static_cast<float>(1.5 * h)));
        groundSprite_->setPosition(p);
    }

    eng::Vec2 offsets[4];
    for (int i = 0; i < 4; ++i) offsets[i] = p - at(i);
    for (int i = 0; i < 4; ++i) {
        // The offset is the car's position relative to the piece. Where boxes overlap the lowest
        // slot wins, and when no box holds the car the previous slot stays current.
        if (pieceFrames_[i] && pieceFrames_[i]->getBoundingBox().containsPoint(offsets[i])) {
            currentPiece_ = i + 1;
            break;
        }
    }

    // Rule by rule, the first that holds; a row (column) moves both its pieces at once, each
    // beside its own base.
    struct Rule {
        int rowOrColumn[2];  // slots the car must be in (1-4)
        bool vertical;       // rows move (y) or columns (x)
        bool farSide;        // up / right, or down / left
        int threshold;       // points beyond the base's origin, truncated
        int mover[2], base[2];
        int sizeOf;          // whose size spaces a mover from its base
    };
    static const Rule rules[8] = {
        {{1, 3}, true, true, 10, {2, 4}, {1, 1}, 1},  {{1, 3}, true, false, 10, {2, 4}, {1, 1}, 1},
        {{2, 4}, true, true, 10, {1, 3}, {2, 2}, 2},  {{2, 4}, true, false, 10, {1, 3}, {2, 2}, 2},
        {{1, 2}, false, true, 30, {3, 4}, {1, 1}, 1}, {{1, 2}, false, false, 30, {3, 4}, {1, 1}, 1},
        {{3, 4}, false, true, 30, {1, 2}, {3, 4}, 3}, {{3, 4}, false, false, 30, {1, 2}, {3, 4}, 1},
    };
    for (const Rule& rule : rules) {
        if (currentPiece_ != rule.rowOrColumn[0] && currentPiece_ != rule.rowOrColumn[1]) continue;
        const eng::Vec2 offset = offsets[rule.base[0] - 1];
        // Truncation and the strict test leave a dead band around the base's origin: with
        // threshold 10, an offset of 10.9 becomes 10 and moves nothing, while 11 does. Small
        // movements there don't throw the row back and forth.
        const float along = std::trunc(rule.vertical ? offset.y : offset.x);
        if (rule.farSide ? along <= rule.threshold : along >= -rule.threshold) continue;
        const eng::Size size = step(rule.sizeOf - 1);
        const float by = (rule.vertical ? size.height : size.width) * (rule.farSide ? 1.0f : -1.0f);
        eng::Vec2 targets[2];
        for (int k = 0; k < 2; ++k) {
            const eng::Vec2 was = at(rule.mover[k] - 1), from = at(rule.base[k] - 1);
            targets[k] = rule.vertical ? eng::Vec2(was.x, from.y + by) : eng::Vec2(from.x + by, was.y);
        }
        // A car 200 points above slot 1's origin wants slots 2 and 4 one piece height above slot
        // 1. If they are there already, the search goes on, so that a column rule gets its turn.
        // Testing the first mover is enough because both move together.
        if (at(rule.mover[0] - 1) == targets[0]) continue;
        for (int k = 0; k < 2; ++k) place(rule.mover[k] - 1, targets[k]);
        // One move per frame: a car that needs a new row and a new column gets the row first and
        // the column on the next update.
        return;
    }
}
