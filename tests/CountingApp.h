// An application for the window tests that counts the background and foreground it is told of.
#pragma once

#include "engine/platform/Application.h"

class CountingApp : public eng::Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override { ++background; }
    void applicationWillEnterForeground() override { ++foreground; }
    int background = 0;
    int foreground = 0;
};
