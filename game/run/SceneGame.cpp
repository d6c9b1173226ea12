#include "game/run/SceneGame.h"

SceneGame* SceneGame::createScene() {
    SceneGame* scene = new SceneGame();
    scene->setTag(kSceneTag);
    if (scene->initWithContentOfFile(kLevelFile)) {
        scene->autorelease();
        return scene;
    }
    scene->release();
    return nullptr;
}

SceneGame::SceneGame() {
    LaunchReport::getInstance()->setProvider("run", [this] { return report(); });
}

SceneGame::~SceneGame() { LaunchReport::getInstance()->setSnapshot("run", report()); }

bool SceneGame::initWithContentOfFile(const std::string& path) { return LHScene::initWithContentOfFile(path); }

ReportObject SceneGame::report() const {
    const RunStats& s = stats_;
    ReportObject run;
    run.add("score", s.score).add("runCoins", s.runCoins).add("coinsTaken", s.coinsTaken).add("bestCombo", s.bestCombo);
    run.add("fuel", static_cast<double>(s.fuel)).add("secondsAlive", static_cast<double>(s.secondsAlive));
    run.add("framesDriven", s.framesDriven).add("isDead", isDead).add("isPaused", isPaused);
    run.add("deathCause", s.deathCause).add("deathCount", s.deathCount).add("missionNumber", missionNumber);
    run.add("mission1Done", mission1Done).add("mission2Done", mission2Done);
    run.add("waveNumber", s.waveNumber).add("wavesSurvived", s.wavesSurvived).add("policeCount", s.policeCount);
    run.add("policeDestroyed", s.policeDestroyed).add("proMode", s.proMode).add("nitroUses", s.nitroUses);
    run.add("timeScale", static_cast<double>(timeScale));
    return run;
}
