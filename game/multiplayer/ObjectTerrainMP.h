// ObjectTerrainMP: the race track. It prepares the map asset once: moving obstacles held by
// floor friction, gravity areas, spinning coins in the local car's coin theme, birds (placed,
// never scared: the race has no bird rules) and the bouncy ball of map 2. Its frame update
// does nothing.
#pragma once

#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

class CarObject;
class LHAsset;
class LHGameWorldNode;
class LHSprite;
namespace eng {
class Sprite;
}

class ObjectTerrainMP : public eng::Node {
public:
    static ObjectTerrainMP* create(LHGameWorldNode* worldNode, CarObject* car, LHAsset* map);

    void update(float) override {}
    void setBackLayer(LHAsset* asset);
    void addCoinAnimation(eng::Sprite* coin);

    const std::vector<LHSprite*>& getBirds() const { return birds_; }
    LHSprite* getBall() const { return ball_; }
    int getMapNumber() const { return mapNumber_; }

private:
    ObjectTerrainMP(LHGameWorldNode* worldNode, CarObject* car, LHAsset* map);

    LHGameWorldNode* worldNode_;
    eng::RefPtr<CarObject> car_;
    LHAsset* map_;
    int mapNumber_ = 0;
    LHSprite* ball_ = nullptr;
    bool seagulls_ = false;  // the run's sea world has gulls; a race never does
    std::vector<LHSprite*> birds_;
};
