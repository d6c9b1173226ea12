// DesktopHost: starts the game on a desktop: search paths, writable folder and seed from
// the command line, the application object's start-up calls, then the frame loop.
// Every frame advances exactly 1/60 s, so a headless run is repeatable. Drawing goes to a
// DesktopWindow: a real window, or offscreen GL with --headless, else the null backend.
#pragma once

#include "desktop/CommandLine.h"
#include "desktop/FrameTimes.h"

class DesktopHost {
public:
    explicit DesktopHost(const CommandLine& options) : options_(options) {}
    virtual ~DesktopHost() = default;

    // Process exit status.
    int run();

    // Wall-clock cost of each frame run so far (input, update, drawing and the present).
    const FrameTimes& frameTimes() const { return frameTimes_; }
    // The launch: the application's start-up calls, which make the first scene.
    double launchSeconds() const { return launchSeconds_; }

protected:
    // Called after each frame (counted from 0) with its cost, outside its timing.
    virtual void frameDone(long long frame, double seconds) {
        (void)frame;
        (void)seconds;
    }

    // Makes the window and installs its view; false when there is none (then headless).
    virtual bool openWindow() { return false; }

private:
    const CommandLine& options_;
    FrameTimes frameTimes_;
    double launchSeconds_ = 0.0;
};
