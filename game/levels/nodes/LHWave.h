// LHWave: one travelling bump on a water surface: shape(x) × height between its left and
// right edges (water units, 0 at the water's left edge), optionally eased in height over
// its duration and tapered towards its edges. Owned by its LHWater.
#pragma once

class LHWave {
public:
    using Ease = float (*)(float t, float b, float c, float d);

    virtual ~LHWave() = default;

    // b + c × sin(t / d × π/2): from b at t = 0 to b + c at t = d.
    static float sinEaseOut(float t, float b, float c, float d);
    // b − c/2 × (cos(π t / d) − 1): from b at t = 0 to b + c at t = d.
    static float sinEaseInOut(float t, float b, float c, float d);

    // One step: the eased height, the phase, the edges.
    void step();
    // This wave's displacement at water x.
    float valueAt(float x) const;
    // Nothing more to show: gone past an edge of a water of that width, or its ease is over.
    bool isFinished(float waterWidth) const;

    float wavelength = 1.0f;
    float height = 0.0f;
    float startHeight = 0.0f;
    float phase = 0.0f;
    float phaseSpeed = 0.0f;
    float edgeSpeed = 0.0f;
    float left = 0.0f;
    float right = 0.0f;
    float halfWidth = 0.0f;
    float center = 0.0f;
    int stepCount = 0;
    int duration = 0;
    Ease amplitudeEase = nullptr;
    Ease edgeEase = nullptr;
    float (*shape)(float) = nullptr;  // sin or cos; none gives 1
};
