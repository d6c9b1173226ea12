// The three stats of a car variant (car number 1…35, skin number 1…15), from the car and the
// variant's upgrade level 0…3 ("Carlevel-%i-%i"); speed also gets +1 during the first three
// mission levels. Each call reads the store afresh. Cars outside 1…35 get the stats of a
// plain car (speed 16, handling 6.0, skidding 0.05) whatever their level.
#pragma once

// Drive force of the car.
int getCarSpeed(int car, int skin);
// Turning torque of the car.
float getCarHandling(int car, int skin);
// Cap of the sideways impulse the tyres cancel per step.
float getCarSkidding(int car, int skin);
// Fraction of v between min and max; min and max must differ.
float GetPercentage(float v, float min, float max);
