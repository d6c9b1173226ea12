// ParticleSystem: quads emitted from the node, configured by the conventional particle
// property list (see content/FORMATS.md) or in code. Gravity mode moves particles by speed,
// gravity and radial/tangential acceleration; radius mode spins them around the emitter
// while the radius goes from its start to its end value. Randomness comes from the
// engine's uniform source, so seedRandom makes runs repeatable.
// Position types: FREE particles stay where they were emitted in the world when the node
// moves, RELATIVE ones stay put relative to the parent, GROUPED ones move with the node.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Value.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/Node.h"
#include "engine/sprites/TextureHolder.h"

namespace eng {

class Texture2D;

class ParticleSystem : public Node, public TextureHolder {
public:
    enum class Mode { GRAVITY, RADIUS };
    enum class PositionType { FREE, RELATIVE, GROUPED };
    static constexpr float kDurationInfinity = -1.0f;
    static constexpr float kStartSizeEqualToEndSize = -1.0f;
    static constexpr float kStartRadiusEqualToEndRadius = -1.0f;
    // More particles than this in one system is a broken file, not an effect.
    static constexpr int kMaxParticles = 100000;

    struct Particle {
        Vec2 pos;       // relative to the emission origin
        Vec2 startPos;  // the origin at emission, in the position type's space
        Color4F color;
        Color4F deltaColor;
        float size = 0.0f;
        float deltaSize = 0.0f;
        float rotation = 0.0f;
        float deltaRotation = 0.0f;
        float timeToLive = 0.0f;
        // gravity mode
        Vec2 dir;
        float radialAccel = 0.0f;
        float tangentialAccel = 0.0f;
        // radius mode
        float angle = 0.0f;
        float degreesPerSecond = 0.0f;  // radians per second, despite the name
        float radius = 0.0f;
        float deltaRadius = 0.0f;
    };

    // From a particle property list; null (after one log line) when the file is missing or
    // broken or its texture cannot be had.
    static ParticleSystem* create(const std::string& plistFile);
    // An empty system configured in code (no texture: untextured quads).
    static ParticleSystem* createWithTotalParticles(int numberOfParticles);

    ParticleSystem();
    ~ParticleSystem() override;
    bool initWithFile(const std::string& plistFile);
    // dirname: where a relative texture name is looked for first ("" = search paths only).
    bool initWithDictionary(const ValueMap& dictionary, const std::string& dirname, const std::string& source);
    bool initWithTotalParticles(int numberOfParticles);

    // Starts emitting again from an empty system.
    void resetSystem();
    // Stops emitting; the living particles run out their lives.
    void stopSystem();
    bool isActive() const { return active_; }
    bool isFull() const { return particleCount_ >= totalParticles_; }
    int getParticleCount() const { return particleCount_; }
    const Particle* getParticles() const { return particles_.data(); }
    // Removes the node from its parent once stopped and empty.
    void setAutoRemoveOnFinish(bool value) { autoRemoveOnFinish_ = value; }
    bool isAutoRemoveOnFinish() const { return autoRemoveOnFinish_; }

    void setTotalParticles(int total);
    int getTotalParticles() const { return totalParticles_; }
    // Particles per second.
    void setEmissionRate(float rate) { emissionRate_ = rate < 0.0f ? 0.0f : rate; }
    float getEmissionRate() const { return emissionRate_; }
    void setDuration(float duration) { duration_ = duration; }
    float getDuration() const { return duration_; }
    float getElapsed() const { return elapsed_; }
    void setEmitterMode(Mode mode) { mode_ = mode; }
    Mode getEmitterMode() const { return mode_; }
    void setPositionType(PositionType type) { positionType_ = type; }
    PositionType getPositionType() const { return positionType_; }
    // Emission origin in node space (added to every particle's start).
    void setSourcePosition(const Vec2& pos) { sourcePosition_ = pos; }
    const Vec2& getSourcePosition() const { return sourcePosition_; }
    void setPosVar(const Vec2& var) { posVar_ = var; }
    const Vec2& getPosVar() const { return posVar_; }

    void setLife(float life) { life_ = life; }
    float getLife() const { return life_; }
    void setLifeVar(float var) { lifeVar_ = var; }
    void setAngle(float degrees) { angle_ = degrees; }
    float getAngle() const { return angle_; }
    void setAngleVar(float degrees) { angleVar_ = degrees; }
    void setSpeed(float speed) { speed_ = speed; }
    float getSpeed() const { return speed_; }
    void setSpeedVar(float var) { speedVar_ = var; }
    void setGravity(const Vec2& g) { gravity_ = g; }
    const Vec2& getGravity() const { return gravity_; }
    void setRadialAccel(float a) { radialAccel_ = a; }
    void setRadialAccelVar(float a) { radialAccelVar_ = a; }
    void setTangentialAccel(float a) { tangentialAccel_ = a; }
    void setTangentialAccelVar(float a) { tangentialAccelVar_ = a; }
    void setRotationIsDir(bool value) { rotationIsDir_ = value; }
    void setStartRadius(float r) { startRadius_ = r; }
    void setStartRadiusVar(float r) { startRadiusVar_ = r; }
    void setEndRadius(float r) { endRadius_ = r; }
    void setEndRadiusVar(float r) { endRadiusVar_ = r; }
    void setRotatePerSecond(float degrees) { rotatePerSecond_ = degrees; }
    void setRotatePerSecondVar(float degrees) { rotatePerSecondVar_ = degrees; }
    void setStartSize(float size) { startSize_ = size; }
    float getStartSize() const { return startSize_; }
    void setStartSizeVar(float var) { startSizeVar_ = var; }
    void setEndSize(float size) { endSize_ = size; }
    float getEndSize() const { return endSize_; }
    void setEndSizeVar(float var) { endSizeVar_ = var; }
    void setStartSpin(float degrees) { startSpin_ = degrees; }
    void setStartSpinVar(float degrees) { startSpinVar_ = degrees; }
    void setEndSpin(float degrees) { endSpin_ = degrees; }
    void setEndSpinVar(float degrees) { endSpinVar_ = degrees; }
    void setStartColor(const Color4F& c) { startColor_ = c; }
    const Color4F& getStartColor() const { return startColor_; }
    void setStartColorVar(const Color4F& c) { startColorVar_ = c; }
    void setEndColor(const Color4F& c) { endColor_ = c; }
    const Color4F& getEndColor() const { return endColor_; }
    void setEndColorVar(const Color4F& c) { endColorVar_ = c; }

    // --- TextureHolder ---
    Texture2D* getTexture() const override { return texture_; }
    void setTexture(Texture2D* texture) override;  // retained
    const BlendFunc& getBlendFunc() const override { return blendFunc_; }
    void setBlendFunc(const BlendFunc& blend) override { blendFunc_ = blend; }
    // A GL blend factor number (GL_ONE, GL_SRC_ALPHA, …) as the engine's factor; unknown
    // numbers give fallback.
    static BlendFactor blendFactorFromGL(int value, BlendFactor fallback);

    void onEnter() override;
    void onExit() override;
    // Emits, moves and retires particles; runs every frame while the node is running.
    void update(float dt) override;
    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

private:
    void addParticle();
    void initParticle(Particle& p);
    Vec2 currentOrigin() const;

    std::vector<Particle> particles_;
    int particleCount_ = 0;
    int totalParticles_ = 0;
    bool active_ = true;
    bool autoRemoveOnFinish_ = false;
    float emitCounter_ = 0.0f;
    float elapsed_ = 0.0f;
    float duration_ = kDurationInfinity;
    float emissionRate_ = 0.0f;
    Mode mode_ = Mode::GRAVITY;
    PositionType positionType_ = PositionType::FREE;
    Vec2 sourcePosition_;
    Vec2 posVar_;
    float life_ = 1.0f, lifeVar_ = 0.0f;
    float angle_ = 0.0f, angleVar_ = 0.0f;
    float speed_ = 0.0f, speedVar_ = 0.0f;
    Vec2 gravity_;
    float radialAccel_ = 0.0f, radialAccelVar_ = 0.0f;
    float tangentialAccel_ = 0.0f, tangentialAccelVar_ = 0.0f;
    bool rotationIsDir_ = false;
    float startRadius_ = 0.0f, startRadiusVar_ = 0.0f;
    float endRadius_ = 0.0f, endRadiusVar_ = 0.0f;
    float rotatePerSecond_ = 0.0f, rotatePerSecondVar_ = 0.0f;
    float startSize_ = 0.0f, startSizeVar_ = 0.0f;
    float endSize_ = 0.0f, endSizeVar_ = 0.0f;
    float startSpin_ = 0.0f, startSpinVar_ = 0.0f;
    float endSpin_ = 0.0f, endSpinVar_ = 0.0f;
    Color4F startColor_, startColorVar_{0, 0, 0, 0};
    Color4F endColor_, endColorVar_{0, 0, 0, 0};
    bool flipTextureY_ = false;
    Vec2 emitOrigin_;

    Texture2D* texture_ = nullptr;
    BlendFunc blendFunc_ = BlendFunc::alphaPremultiplied();
    std::vector<Vertex> scratch_;
    std::vector<uint16_t> scratchIndices_;
};

}  // namespace eng
