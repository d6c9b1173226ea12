// CarObject: a car driven by Box2D forces on the body of a level sprite: capped sideways grip
// (so it drifts), drag, drive force and steering torque, with its effects (smoke, skid streaks,
// wheel particles, nitro flames, shadow, shatter) and its timed shield and magnet. The run makes
// one for the player, the race one more for the opponent (effects only), the garage one for
// show. Input comes from its scene through setTurn / stopTurning / addNitro / setIsBack.
// Units: Box2D values in metres and seconds, node positions in points.
#pragma once

#include <string>
#include <vector>

#include <box2d/box2d.h>

#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

class LHSprite;
namespace eng {
class MotionStreak;
class ParticleSystem;
class Sprite;
}  // namespace eng

class CarObject : public eng::Node {
public:
    static CarObject* create();

    // Power-up and reverse flags, in this order.
    virtual bool getIsBack() const { return IsBack_; }
    virtual void setIsBack(bool back) { IsBack_ = back; }
    virtual bool getisShield() const { return isShield_; }
    virtual void setisShield(bool shield) { isShield_ = shield; }
    virtual bool getisMagnet() const { return isMagnet_; }
    virtual void setisMagnet(bool magnet) { isMagnet_ = magnet; }

    // Sets the car up as car `type` (1-35) on sprite (not owned; its body is the car body),
    // with the skin, burnout effect and stats the store holds for it. False without a sprite.
    bool setTypeOfCar(int type, LHSprite* sprite);
    void initCar();
    // The opponent's car of a race: another skin and effect number.
    void setSkinEffect(int skin, int effect);

    // The local car's per-frame step.
    void updateCar(float dt);
    // The remote car's per-frame effects: its lateral impulse and its distance from the local car.
    void updatePlaer2(float lateralImpulse, float distance);
    void updateFriction();
    void updateDrive(int unused, float unusedToo);

    b2Vec2 getForwardVelocity() const;
    b2Vec2 getLateralVelocity() const;
    float getCurrentSpeed() const { return currentSpeed_; }
    // Length of the sideways-cancelling impulse before the cap.
    float getIMl() const;

    void setTurn(bool left);
    void stopTurning();
    void addNitro(bool on);
    void addShield();
    void removeShield();
    void addMagnet();
    void removeMagnet();

    void createSmoke(float strength);
    void addSpriteSmoke(int side, float strength);
    void addNitrosSmoke(int side);
    void restart();
    void restart2();
    void createShatterEffect(eng::Vec2 point);

    LHSprite* getCarSprite() const { return carSprite_; }
    b2Body* getBody() const { return body_; }
    int getCarType() const { return carType_; }
    int getSkin() const { return skin_; }
    int getEffectIndex() const { return effectIndex_; }
    float getDriveForce() const { return driveForce_; }
    float getMaxLateralImpulse() const { return maxLateralImpulse_; }
    float getTorque() const { return torque_; }
    bool getisNitro() const { return isNitro_; }
    bool getisStopped() const { return isStopped_; }
    bool getStreaksOn() const { return streaksOn_; }
    int getDriftSoundId() const { return driftSoundId_; }
    // The two wheel particle systems (null without an effect) and skid streaks (null while
    // not drifting); 0 = right, 1 = left.
    eng::ParticleSystem* getWheelEffect(int side) const;
    eng::MotionStreak* getStreak(int side) const;

    // The frames a car shows, in animation order ("carPlay-c-s", then "-2" ... when it animates).
    static std::vector<std::string> playFrames(int car, int skin);
    // The frame of car 33's trailer.
    static std::string trailerFrame(int skin);
    // The frames of the car's effects, power-ups and their badges.
    static std::vector<std::string> effectFrames();
    // The particle file of burnout effect index 1 ... kLastEffectIndex (0 is none).
    static std::string wheelEffectFile(int effectIndex);
    static constexpr int kLastEffectIndex = 13;
    static constexpr const char* kStreakTexture = "data/streak1.png";

    // Tags of the car's own actions on its sprite and of its wrecks (300 + 1 ... 4).
    static constexpr int kFrameAnimationTag = 7301;
    static constexpr int kWreckTagBase = 300;
    // Scene tag of the garage, where the car makes no drift sound.
    static constexpr int kGarageSceneTag = 22;

protected:
    CarObject() = default;
    ~CarObject() override;

    LHSprite* carSprite_ = nullptr;
    b2Body* body_ = nullptr;
    int carType_ = 1;
    float currentSpeed_ = 25.0f;
    bool IsBack_ = false;
    bool isShield_ = false;
    bool isMagnet_ = false;

private:
    // Frames and frame animation of the current car and skin; a missing pair falls back to
    // skin 1, then to the sprite's own frame.
    void dressSprite();
    void createWheelEffects();
    void removeWheelEffects();
    void stepWheelEffects();
    void setupTrailer();
    void placeShadow();
    void setDriftVolume(float volume);
    // Streaks that stop following the wheels fade out where they are, then go.
    void retireStreaks();
    void createStreaks();
    // A point of the car sprite ("wR", "wL", "NR", "NL") in the car sprite's parent's space.
    eng::Vec2 pointInParent(const char* name) const;
    void addBadge(const std::string& frame, float y, float seconds);

    float maxForwardSpeed_ = 18.0f;
    float driveForce_ = 0.0f;
    float baseDriveForce_ = 0.0f;
    float turnTorque_ = 0.0f;
    float torque_ = 0.0f;
    float maxLateralImpulse_ = 0.0f;
    bool isStopped_ = false;
    bool isNitro_ = false;
    bool isRemote_ = false;
    bool streaksOn_ = false;
    int skin_ = 1;
    int effectIndex_ = 0;
    int effectFrames_ = 0;
    int smokeCalls_ = 0;
    int wreckCount_ = 0;
    eng::Color3B skidColor_{25, 29, 36};
    int driftSoundId_ = -1;
    // The frame the car shows first (its wreck shows it too); "" when no frame was found.
    std::string firstFrame_;

    eng::RefPtr<eng::ParticleSystem> wheelEffects_[2];
    eng::RefPtr<eng::MotionStreak> streaks_[2];
    eng::RefPtr<eng::Sprite> shadow_;
    eng::RefPtr<eng::Sprite> shield_;
    eng::RefPtr<eng::Sprite> magnet_;
    eng::RefPtr<eng::Sprite> magnetOverlay_;
    // Car 33: the ground anchor of the trailer's friction joint (owned by the world).
    b2Body* trailerAnchor_ = nullptr;
};
