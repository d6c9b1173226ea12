// LHParallaxLayer: a layer of a parallax ("nodeType" "LHParallaxLayer"): it takes the share
// xRatio, yRatio of the followed point's movement, away from its loaded position.
#pragma once

#include "engine/scene/Node.h"
#include "game/levels/LHNodeProtocol.h"

class LHParallaxLayer : public eng::Node, public LHNodeProtocol {
public:
    static LHParallaxLayer* nodeWithDictionary(LHDictionary* dict, eng::Node* parent);
    virtual bool initWithDictionary(LHDictionary* dict, eng::Node* parent);
    bool isParallaxLayer() const override { return true; }
    const char* getNodeTypeName() const override { return "LHParallaxLayer"; }

    float getXRatio() const { return xRatio_; }
    float getYRatio() const { return yRatio_; }
    const eng::Vec2& getInitialPosition() const { return initialPosition_; }
    // Places the layer for a followed point that has moved by -d since first seen; a place
    // that is not a finite point (a ratio too large) is reported once and not taken.
    void placeForOffset(const eng::Vec2& d);

protected:
    LHParallaxLayer() = default;

private:
    float xRatio_ = 0;
    float yRatio_ = 0;
    eng::Vec2 initialPosition_;
    bool reported_ = false;
};
