// SceneGame: the single-player run (scene tag 21), loaded from "res/SceneGame.lhplist".
#pragma once

#include <string>

#include "game/app/LaunchReport.h"
#include "game/app/ScenePauseHook.h"
#include "game/levels/LHScene.h"
#include "game/run/RunStats.h"

class SceneGame : public LHScene, public ScenePauseHook {
public:
    static constexpr int kSceneTag = 21;
    static constexpr const char* kLevelFile = "res/SceneGame.lhplist";

    static SceneGame* createScene();
    ~SceneGame() override;
    bool initWithContentOfFile(const std::string& path) override;

    void pauseFunction() override {}

    const RunStats& getStats() const { return stats_; }
    // The run's section of the launch report.
    ReportObject report() const;

protected:
    SceneGame();

    RunStats stats_;
    int missionNumber = 1;
    bool mission1Done = false, mission2Done = false;
    bool isDead = false, isPaused = false;
    float timeScale = 1.0f;
};
