// CarObject: a car driven by Box2D forces on the body of a level sprite: capped sideways grip
// (so it drifts), drag, drive force and steering torque, with its effects (smoke, skid streaks,
// wheel particles, nitro flames, shadow, shatter) and its timed shield and magnet. The run makes
// one for the player, the race one more for the opponent (effects only), the garage one for
// show. Input comes from its scene through setTurn / stopTurning / addNitro / setIsBack.
// Units: Box2D values in metres and seconds, node positions in points.
#pragma once

#include <box2d/box2d.h>

#include "engine/scene/Node.h"

class LHSprite;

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

    // Sets the car up as car `type` (1-35) on sprite (not owned; its body is the car body).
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

protected:
    CarObject() = default;

    LHSprite* carSprite_ = nullptr;
    b2Body* body_ = nullptr;
    int carType_ = 1;
    float currentSpeed_ = 25.0f;
    bool IsBack_ = false;
    bool isShield_ = false;
    bool isMagnet_ = false;
};
