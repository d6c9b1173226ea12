// ObjectTerrain: the run's endless world. Four terrain pieces (".lhasset" pieces in the game
// world) make a 2×2 grid that follows the car: slot 1 bottom-left, slot 2 above it, slot 3
// right of it, slot 4 above slot 3; rows {1,3} and {2,4}, columns {1,2} and {3,4}. Once the car
// is past the middle of its row (column) by an eighth of a piece, the other row (column) is
// brought to that side, one piece at once and its partner 0.3 s later, so that at most one
// piece loads in a frame. A piece the car has been on is reloaded fresh when it moves; one it
// never entered keeps its content. Placing a piece activates its content by editor tag: coins
// spin, power-ups bob, traffic cars get ground friction, police cars start, birds wait.
// Not added to the scene; its owner calls update once a frame. Positions are points in the
// game world's space.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

class CarObject;
class LHAsset;
class LHGameWorldNode;
class LHSprite;
struct b2Body;
namespace eng {
class Sprite;
}

class ObjectTerrain : public eng::Node {
public:
    // Builds the first grid around the origin and puts the car on the first piece's "Start1".
    static ObjectTerrain* create(LHGameWorldNode* worldNode, CarObject* car);
    ~ObjectTerrain() override;

    // Finds the piece under the car, rearranges at most one piece, scares birds near the car.
    void update(float dt) override;
    // Slot 1 becomes the restart piece "DieS1" where it stood and the car goes to its start;
    // slots 2-4 stay as they are.
    void restart();

    // A fresh piece in slot 1 … 4 at its place in the first grid.
    void create1();
    void create2();
    void create3();
    void create4();
    // The partner moves that follow a rearrangement 0.3 s later (rules 1 … 8).
    void reCreate1();
    void reCreate2();
    void reCreate3();
    void reCreate4();
    void reCreate5();
    void reCreate6();
    void reCreate7();
    void reCreate8();

    // Puts the piece's "Back" layer under all pieces and activates the piece's content.
    void setBackLayer(LHAsset* piece);
    // Spins a coin forever in this car's coin theme.
    void addCoinAnimation(eng::Sprite* coin);
    // The coin frames' prefix in car `car`'s theme ("Coin-" / "CoinL-" in most worlds).
    static std::string coinPrefix(int car, bool large);
    // Shows frames at `delay` seconds each, forever; frames missing from the cache are left
    // out, and with none nothing runs.
    static void animateForever(eng::Node* node, const std::vector<std::string>& frames, float delay);
    // prefix + "1" … prefix + "6" at 0.1 s each, forever.
    static void spinCoin(eng::Node* coin, const std::string& prefix);
    // Sends a waiting bird away when the car comes close.
    void updateBird(LHSprite* bird);

    // Slots are 1-4.
    LHAsset* getPiece(int slot) const { return pieces_[slot - 1].get(); }
    int getCurrentPiece() const { return currentPiece_; }
    // The name the piece of a slot was loaded by ("W1S17", "T1", "DieS1" …).
    const std::string& getPieceName(int slot) const { return pieceNames_[slot - 1]; }
    const std::vector<LHSprite*>& getBirds(int slot) const { return birds_[slot - 1]; }
    // "missionL" + 1 at construction: 1, 2 and 3 are the tutorial worlds.
    int getTerrainMode() const { return terrainMode_; }

    // Tag of the delayed partner moves on the game world node.
    static constexpr int kDelayedMoveTag = 7301;
    // Loaded instead of a piece that has no data.
    static constexpr const char* kFallbackPiece = "W1S1";

protected:
    ObjectTerrain() = default;
    bool init(LHGameWorldNode* worldNode, CarObject* car);

private:
    // i is 0-3 below.
    void loadPiece(int i, const std::string& name, const eng::Vec2& at);
    void removePiece(int i);
    // Moves the piece of slot i there (a visited piece is replaced by a fresh one); false when
    // it stays: already there, or the car is on it.
    bool moveSlot(int i, const eng::Vec2& target);
    void createInSlot(int i);
    void placeCarOnStart();
    void rearrange();
    void scheduleDelayedMove(void (ObjectTerrain::*move)());
    bool carInside(int i) const;
    eng::Size step(int i) const;
    eng::Vec2 at(int i) const;
    std::string firstPieceName() const;
    std::string laterPieceName(int i) const;
    b2Body* groundBody();

    eng::RefPtr<LHGameWorldNode> worldNode_;
    eng::RefPtr<CarObject> car_;
    std::array<eng::RefPtr<LHAsset>, 4> pieces_;
    std::array<eng::Node*, 4> pieceFrames_{};  // each piece's "NodeData", or null
    std::array<std::string, 4> pieceNames_;
    std::array<eng::Vec2, 4> carOffsets_;
    std::array<std::vector<LHSprite*>, 4> birds_;
    int currentPiece_ = 1;
    int terrainMode_ = 0;
    int carType_ = 1;
    // Traffic cars hold to this one static body with their friction joints.
    b2Body* ground_ = nullptr;
};
