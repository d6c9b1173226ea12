// The car in a bare game world: drive, top speed, turning, drifting, reverse, nitro, restart.
#include "tests/run/RunTestSupport.h"

#include <cmath>

namespace {

float speedOf(CarObject* car) { return car->getBody()->GetLinearVelocity().Length(); }

}  // namespace

TEST_F(RunTest, CarReachesAndHoldsItsTopSpeed) {
    CarObject* car = scene_->loadCar(1);
    ASSERT_TRUE(car && car->getBody());
    // Drive force 17 against a drag of 2 N per m/s: the car settles at 8.5 m/s, below the
    // 18 m/s it aims for.
    EXPECT_FLOAT_EQ(car->getDriveForce(), 17.0f);
    scene_->frames(1500);
    const float top = speedOf(car);
    EXPECT_NEAR(top, 8.5f, 0.02f);
    EXPECT_NEAR(car->getCurrentSpeed(), top, 0.01f);
    scene_->frames(120);
    EXPECT_NEAR(speedOf(car), top, 0.005f);
    // Straight ahead (local y) and upwards on the screen.
    EXPECT_GT(car->getCarSprite()->getPositionY(), 1000.0f);
    EXPECT_NEAR(car->getCarSprite()->getPositionX(), 0.0f, 1.0f);
    std::printf("top speed of car 1: %.3f m/s\n", top);
}

TEST_F(RunTest, CarTurnsAndDriftsWithSmokeAndStreaks) {
    CarObject* car = scene_->loadCar(1);
    ASSERT_TRUE(car && car->getBody());
    scene_->frames(300);
    float maxImpulse = 0;
    bool streaks = false;
    scene_->onFrame = [&](float) {
        maxImpulse = std::max(maxImpulse, car->getIMl());
        streaks = streaks || car->getStreaksOn();
    };
    car->setTurn(true);
    EXPECT_FLOAT_EQ(car->getDriveForce(), 17.0f * 0.8f);
    const float before = car->getCarSprite()->getRotation();
    scene_->frames(60);
    // Left is counter-clockwise: the engine's rotation (clockwise) goes down.
    EXPECT_LT(car->getCarSprite()->getRotation(), before - 10.0f);
    EXPECT_GT(maxImpulse, car->getMaxLateralImpulse());
    EXPECT_TRUE(streaks);
    std::printf("drift: cap %.3f N s, largest lateral impulse %.3f N s\n", car->getMaxLateralImpulse(), maxImpulse);
    car->stopTurning();
    EXPECT_FLOAT_EQ(car->getTorque(), 0.0f);
    scene_->frames(120);
    EXPECT_FALSE(car->getStreaksOn());
}
