// ObjectBG: what lies under the terrain. A repeating ground texture that travels with the car,
// and a 2×2 grid of background pieces ("BG3.lhasset", slot 1 bottom-left, 2 above it, 3 right
// of it, 4 above 3) that leapfrog around the car like the terrain does, but are only ever
// moved, never reloaded, and always both pieces of a row (column) at once. Not added to the
// scene; the run and the race call update once a frame, the garage never does. Positions are
// points in the game world's space.
#pragma once

#include <array>

#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

class CarObject;
class LHAsset;
class LHGameWorldNode;
namespace eng {
class Sprite;
}

class ObjectBG : public eng::Node {
public:
    // Draws the ground texture (one of six) and lays the grid out from the origin, or from
    // "StartPlayer1" in a race.
    static ObjectBG* create(LHGameWorldNode* worldNode, CarObject* car);

    // Moves the ground with the car and brings the other row (column) to the side the car
    // goes to (dt is not used).
    void update(float dt) override;

    // The piece of slot 1 … 4 at its place in the first grid.
    void create1();
    void create2();
    void create3();
    void create4();

    // Slots are 1-4.
    LHAsset* getPiece(int slot) const { return pieces_[slot - 1].get(); }
    int getCurrentPiece() const { return currentPiece_; }
    eng::Sprite* getGroundSprite() const { return groundSprite_; }
    int getTextureNumber() const { return textureNumber_; }
    const eng::Vec2& getStartPoint() const { return startPoint_; }

protected:
    ObjectBG() = default;
    bool init(LHGameWorldNode* worldNode, CarObject* car);

private:
    void createInSlot(int i);
    eng::Size step(int i) const;
    eng::Vec2 at(int i) const;
    void place(int i, const eng::Vec2& p);

    eng::RefPtr<LHGameWorldNode> worldNode_;
    eng::RefPtr<CarObject> car_;
    bool isMP_ = false;
    eng::Vec2 startPoint_;
    eng::Size winSize_;
    eng::Sprite* groundSprite_ = nullptr;  // held by the game world
    int textureNumber_ = 1;
    std::array<eng::RefPtr<LHAsset>, 4> pieces_;
    std::array<eng::Node*, 4> pieceFrames_{};  // each piece's "NodeData", or null
    int currentPiece_ = 1;
};
