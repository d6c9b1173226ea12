// LHWater: a rectangle of water ("nodeType" "LHWaves"), centred on its position, with an
// analytic surface (a sum of LHWaves) redrawn every frame, and buoyancy: every dynamic body
// whose box meets the water (less its top 30 points) has the part of its first polygon
// inside the water's polygon (the first fixture of the node the water was authored under)
// pushed up, and slowed by drag and lift on the edges of that part.
//
// The surface moves once per drawn frame; the forces are applied before every physics
// sub-step, so a body floats the same at any frame rate. The water always lives on the
// game world node. Sizes in points; forces in newtons.
#pragma once

#include <memory>
#include <vector>

#include <box2d/box2d.h>

#include "engine/base/Ref.h"
#include "engine/scene/Node.h"
#include "game/levels/LHNodeProtocol.h"
#include "game/levels/physics/LHStepForce.h"

class LHDrawNode;
class LHWave;

class LHWater : public eng::Node, public LHNodeProtocol, public LHStepForce {
public:
    static constexpr float kFluidDensity = 10.0f;
    static constexpr float kTopSkip = 30.0f;
    static constexpr float kMaxDrag = 2000.0f;
    static constexpr float kMaxLift = 500.0f;
    // More surface segments than this are drawn as this many.
    static constexpr float kMaxLines = 4096.0f;

    static LHWater* nodeWithDictionary(LHDictionary* dict, eng::Node* parent);
    ~LHWater() override;

    virtual bool initWithDictionary(LHDictionary* dict, eng::Node* parent);
    bool isWater() const override { return true; }
    const char* getNodeTypeName() const override { return "LHWaves"; }

    // Takes the wave; its start height becomes its height.
    void addWave(LHWave* wave);
    void clearWaves();
    // A standing sine wave over the whole width that never ends (owned by the water).
    LHWave* createTurbulance(float height, float phaseSpeed, float wavelength);
    // Clears the waves, then adds the turbulence wave when the level asks for one.
    void createTurbulence();
    const std::vector<std::unique_ptr<LHWave>>& getWaves() const { return waves_; }

    // Surface displacement at water x (0 at the left edge); positive lowers the surface.
    float valueAt(float x) const;
    // Points, in the game world node's space.
    eng::Rect getGameWorldWaveRect() const;
    static eng::Rect getBoundingRectForBody(b2Body* body);

    // --- The buoyancy of one body (world space, metres) ---
    // The part of the fluid polygon inside the body's polygon; false when either is not a
    // polygon or nothing is left.
    static bool findIntersectionOfFixtures(b2Fixture* fluid, b2Fixture* body, std::vector<b2Vec2>& out);
    static b2Vec2 ComputeCentroid(const std::vector<b2Vec2>& points, float& area);
    static bool inside(const b2Vec2& cp1, const b2Vec2& cp2, const b2Vec2& p);
    static b2Vec2 intersection(const b2Vec2& cp1, const b2Vec2& cp2, const b2Vec2& s, const b2Vec2& e);
    static void StepBuoyancy(b2Fixture* fluid, b2Fixture* body);

    float getWidth() const { return width_; }
    float getHeight() const { return height_; }
    float getNumLines() const { return numLines_; }
    float getWaterDensity() const { return waterDensity_; }
    bool getTurbulence() const { return turbulence_; }
    const eng::Color4F& getColor4() const { return color_; }
    LHDrawNode* getDrawNode() const { return drawNode_; }
    eng::Node* getHostNode() const { return hostNode_; }

    // Each drawn frame: waves step, the surface is rebuilt, then drawn.
    void visit(eng::Renderer* renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags) override;
    void applyStepForces(LHBox2dWorld* world, float h) override;
    void onEnter() override;
    void onExit() override;

protected:
    LHWater() = default;

private:
    void readKeys(LHDictionary* dict);
    void stepWaves();
    void buildSurface();

    LHDrawNode* drawNode_ = nullptr;  // a child
    eng::Color4F color_{1.0f, 1.0f, 1.0f, 1.0f};
    // The node authored as the water's parent. Held unless it is an ancestor (the game world
    // node), which outlives the water anyway; a held host taken off its parent is let go.
    eng::Node* hostNode_ = nullptr;
    eng::RefPtr<eng::Node> hostHold_;
    float width_ = 0.0f;
    float height_ = 0.0f;
    float numLines_ = 1.0f;
    float waterDensity_ = 0.0f;
    float lineWidth_ = 0.0f;
    bool turbulence_ = false;
    float turbulenceL_ = 0.0f, turbulenceH_ = 0.0f, turbulenceV_ = 0.0f;
    std::vector<std::unique_ptr<LHWave>> waves_;
    // Reused every frame.
    std::vector<float> samples_;
    std::vector<eng::Vec2> points_;
    std::vector<eng::Vec2> uvs_;
};
