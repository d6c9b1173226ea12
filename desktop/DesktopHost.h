// DesktopHost: starts the game on a desktop: search paths, writable folder and seed from
// the command line, the application object's start-up calls, then the frame loop.
// Headless (the only mode so far), every frame advances exactly 1/60 s and draws into
// the null backend, so a run is repeatable. A windowed mode plugs in at openWindow().
#pragma once

#include "desktop/CommandLine.h"

class DesktopHost {
public:
    explicit DesktopHost(const CommandLine& options) : options_(options) {}
    virtual ~DesktopHost() = default;

    // Process exit status.
    int run();

protected:
    // Makes the window and installs its view; false when there is none (then headless).
    virtual bool openWindow() { return false; }

private:
    const CommandLine& options_;
};
