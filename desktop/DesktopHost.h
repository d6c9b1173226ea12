// DesktopHost: starts the game on a desktop: search paths, writable folder and seed from
// the command line, the application object's start-up calls, then the frame loop.
// Every frame advances exactly 1/60 s, so a headless run is repeatable. Drawing goes to a
// DesktopWindow: a real window, or offscreen GL with --headless, else the null backend.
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
