// Application: the object the host calls at the moments of the application's life. The
// game derives from it; the host (desktop or mobile) creates the game's object, asks for
// the context attributes, calls applicationDidFinishLaunching once the surface exists and
// then drives Director::mainLoop. Running the loop is the host's business.
#pragma once

#include "engine/platform/GLContextAttrs.h"

namespace eng {

class Application {
public:
    // The object created last, or null.
    static Application* getInstance();

    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Before the surface is made: store the wanted attributes with View::setGLContextAttrs.
    virtual void initGLContextAttrs() {}
    // The surface exists; set up and run the first scene. False aborts the start.
    virtual bool applicationDidFinishLaunching() = 0;
    // The application went to the background / came back.
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
};

}  // namespace eng
