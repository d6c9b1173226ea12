// SceneMatchWait: an empty scene that starts a quick-match search with the saved loadout and
// opens the race once the match begins (the way --start race goes into a race).
#pragma once

#include "engine/scene/Scene.h"
#include "game/multiplayer/GCCallBack.h"

class SceneMatchWait : public eng::Scene, public GCCallBack {
public:
    static SceneMatchWait* createScene();
    ~SceneMatchWait() override;

    void matchStarted() override;
    void matchEnded() override {}
    void matchCancelled() override {}

private:
    SceneMatchWait() = default;
    bool started_ = false;
};
