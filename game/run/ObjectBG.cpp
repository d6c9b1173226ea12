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
    winSize_ = worldNode->getParent() ? worldNode->getParent()->getContentSize() : eng::Size(0, 0);

    textureNumber_ = eng::random(1, 6);
    const std::string texture = "res/hd/Texture" + std::to_string(textureNumber_) + ".png";
    groundSprite_ = eng::Sprite::create(texture, eng::Rect(0, 0, winSize_.width, winSize_.height));
    if (groundSprite_) {
        eng::Texture2D::TexParams params;
        params.minFilter = params.magFilter = eng::Texture2D::Filter::Linear;
        params.wrapS = params.wrapT = eng::Texture2D::Wrap::Repeat;
        groundSprite_->getTexture()->setTexParameters(params);
        worldNode->addChild(groundSprite_);
        groundSprite_->setPosition(eng::Vec2(winSize_.width / 2, winSize_.height / 2));
    } else {
        eng::logTagged("ObjectBG", "no ground texture \"%s\"", texture.c_str());
    }

    if (isMP_) {
        eng::Node* start = worldNode->getChildNodeWithName("StartPlayer1");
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
        const double x = std::fmod(static_cast<double>(p.x), 3.5 * w);
        const double y = std::fmod(-static_cast<double>(p.y), -3.2 * h);
        groundSprite_->setTextureRect(eng::Rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(1.5 * w),
                                                static_cast<float>(1.5 * h)));
        groundSprite_->setPosition(p);
    }

    eng::Vec2 offsets[4];
    for (int i = 0; i < 4; ++i) offsets[i] = p - at(i);
    for (int i = 0; i < 4; ++i) {
        if (pieceFrames_[i] && pieceFrames_[i]->getBoundingBox().containsPoint(offsets[i])) {
            currentPiece_ = i + 1;
            break;
        }
    }

    const float y1 = std::trunc(offsets[0].y), y2 = std::trunc(offsets[1].y);
    const float x1 = std::trunc(offsets[0].x), x3 = std::trunc(offsets[2].x);
    const bool row1 = currentPiece_ == 1 || currentPiece_ == 3, row2 = !row1;
    const bool column1 = currentPiece_ == 1 || currentPiece_ == 2, column2 = !column1;
    const eng::Size s1 = step(0), s2 = step(1), s3 = step(2);
    const eng::Vec2 p1 = at(0), p2 = at(1), p3 = at(2), p4 = at(3);

    if (row1 && y1 > 10 && p2.y != p1.y + s1.height) {
        place(1, eng::Vec2(p2.x, p1.y + s1.height));
        place(3, eng::Vec2(p4.x, p1.y + s1.height));
    } else if (row1 && y1 < -10 && p2.y != p1.y - s1.height) {
        place(1, eng::Vec2(p2.x, p1.y - s1.height));
        place(3, eng::Vec2(p4.x, p1.y - s1.height));
    } else if (row2 && y2 > 10 && p1.y != p2.y + s2.height) {
        place(0, eng::Vec2(p1.x, p2.y + s2.height));
        place(2, eng::Vec2(p3.x, p2.y + s2.height));
    } else if (row2 && y2 < -10 && p1.y != p2.y - s2.height) {
        place(0, eng::Vec2(p1.x, p2.y - s2.height));
        place(2, eng::Vec2(p3.x, p2.y - s2.height));
    } else if (column1 && x1 > 30 && p3.x != p1.x + s1.width) {
        place(2, eng::Vec2(p1.x + s1.width, p3.y));
        place(3, eng::Vec2(p1.x + s1.width, p4.y));
    } else if (column1 && x1 < -30 && p3.x != p1.x - s1.width) {
        place(2, eng::Vec2(p1.x - s1.width, p3.y));
        place(3, eng::Vec2(p1.x - s1.width, p4.y));
    } else if (column2 && x3 > 30 && p1.x != p3.x + s3.width) {
        place(0, eng::Vec2(p3.x + s3.width, p1.y));
        place(1, eng::Vec2(p4.x + s3.width, p2.y));
    } else if (column2 && x3 < -30 && p1.x != p3.x - s1.width) {
        place(0, eng::Vec2(p3.x - s1.width, p1.y));
        place(1, eng::Vec2(p4.x - s1.width, p2.y));
    }
}
