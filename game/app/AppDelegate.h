// AppDelegate: the application object. The engine keeps it as the running application
// and calls it when the surface is made, when launching has finished and when the game
// goes to the background and comes back.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/platform/Application.h"

namespace eng {
class Scene;
}

class AppDelegate : private eng::Application {
public:
    // The scene tag of the single-player run, which comes back from the background paused.
    static constexpr int kRunSceneTag = 21;

    AppDelegate();
    ~AppDelegate() override;

    // Drawing context: no colour, alpha or depth bits asked for, an 8-bit stencil.
    void initGLContextAttrs() override;
    // Push service, view ("My Game") unless one exists, stats off, 1/60 s, first scene.
    bool applicationDidFinishLaunching() override;
    // Stops the frame loop.
    void applicationDidEnterBackground() override;
    // Restarts the frame loop; a running run scene opens its pause popup.
    void applicationWillEnterForeground() override;

    // The first scene the launch runs: the loading scene, or the start scene chosen.
    static eng::Scene* createFirstScene();
    // Starts decoding the sprite sheets the first scene caches, so that the work overlaps
    // opening the window and GL, which do not need them.
    static void prefetchFirstScene();

    // Scenes a launch may start on instead of the loading scene (the desktop's --start NAME).
    struct StartScene {
        const char* name;
        std::function<eng::Scene*()> create;
    };
    static const std::vector<StartScene>& startScenes();
    // False for a name that is not in startScenes(); "" goes back to the loading scene.
    static bool setStartScene(const std::string& name);

private:
    static std::string startScene_;
};

// The native entry: once per process, logs under the tag "main" and creates the
// application object, which lives until the process ends.
AppDelegate* appNativeInit();
