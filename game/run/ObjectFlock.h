// ObjectFlock: a police car, a level sprite of subclass "ObjectFlock" with a dynamic body.
// Tagged "FOLCK" it chases the scene's car: it is placed a screen away from the car, flashes
// its lights and, every 1/60 s, faces the car and speeds up towards it (velocities, not
// forces, so the chase does not depend on the frame rate) until it falls more than 1700
// points behind. Also tagged "PATH" it patrols: its children are waypoints it steers to in
// turn with forces, moving on 50 points before each. It reaches its scene through CarWorld.
// Units: positions in points, the body's values in metres and seconds.
#pragma once

#include <string>
#include <vector>

#include <box2d/box2d.h>

#include "engine/base/Ref.h"
#include "game/levels/LHSprite.h"

class CarObject;

// Angle of v measured from +y towards +x (radians); a v.y of 0 counts as 0.000001.
float vectorToRadians(const b2Vec2& v);
// (sin a, cos a): with vectorToRadians, the unit vector along v.
b2Vec2 radiansToVector(float a);

class ObjectFlock : public LHSprite {
public:
    static constexpr float kLeaveDistance = 1700.0f;    // points from the car
    static constexpr float kWaypointReach = 50.0f;      // points
    static constexpr float kPatrolSpeed = 100.0f;       // points per second
    static constexpr float kChaseAcceleration = 0.2f;   // m/s added per step
    static constexpr float kSteerLimit = 2.9f;          // newtons
    static constexpr float kStepInterval = 1.0f / 60.0f;
    static constexpr float kTileSize = 14.0f;           // points, the shatter's tiles

    // The creator the custom-node hooks hand to the loader; null on failure.
    static ObjectFlock* nodeWithDictionary(LHDictionary* dict, eng::Node* parent);
    // The sprite's loading; a chaser then sets itself up at once with its scene's car.
    bool initWithDictionary(LHDictionary* dict, eng::Node* parent) override;

    // Set-up for "FOLCK" / "PATH" nodes (nothing for others). car is held; a chaser needs it,
    // a patrol ignores it. Starts the 1/60 s step.
    void initObject(CarObject* car);
    void updateSec(float dt);
    // One chase step: face the car, accelerate towards it, clamp each velocity component.
    void updateFlockbehaver();
    // One patrol step towards target (game-world points).
    void Seek(const eng::Vec2& target);
    // v scaled down to length max when longer (and not almost zero).
    static b2Vec2 limit(const b2Vec2& v, float max);
    // Breaks the picture into 14-point tiles that fly apart (in the node's parent); point
    // receives half the node's content size.
    void createShatterEffect(eng::Vec2& point);

    // The frames of a chaser's flashing lights for style 1-6: "Poli-<style>-1" ... (two for
    // style 2, three for style 3, four for the others).
    static std::vector<std::string> lightFrameNames(int style);

    bool getisPathMode() const { return pathMode_; }
    bool getisStarted() const { return started_; }
    CarObject* getCar() const { return car_.get(); }
    const std::vector<eng::Vec2>& getWaypoints() const { return waypoints_; }
    int getWaypointIndex() const { return waypointIndex_; }
    const eng::Vec2& getTarget() const { return target_; }
    float getMaxSpeed() const { return maxSpeed_; }
    float getSeekSpeed() const { return seekSpeed_; }
    int getStyle() const { return style_; }
    // Number of frames of the lights' animation (0 before set-up).
    int getLightFrames() const { return lightFrames_; }

protected:
    ObjectFlock() = default;

private:
    static constexpr const char* kStepKey = "ObjectFlock.step";
    static constexpr int kGarageSceneTag = 22;

    bool inGarage() const;
    void placeNearCar();
    void readPath();
    void setUpChase();
    void leave();

    eng::RefPtr<CarObject> car_;
    bool pathMode_ = false;
    bool started_ = false;
    std::vector<eng::Vec2> waypoints_;
    int waypointIndex_ = 0;
    eng::Vec2 target_;
    float seekSpeed_ = kPatrolSpeed;
    float maxSpeed_ = 0.0f;
    int style_ = 2;
    int lightFrames_ = 0;
};
