// SceneGame: the single-player run (scene tag 21), loaded from "res/SceneGame.lhplist". It
// builds the car, the HUD and the mission panel, runs the tutorial of the first three mission
// levels, turns touches into car commands, and carries the run's rules: the frame loop with
// fuel and score, coin chains, praise labels, the police slow motion, the half-second tick
// with the police waves and pro mode, the two missions of each level, the contact rules,
// the crash, the continue and the restart. Its tables are RunTables'.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Geometry.h"
#include "game/app/LaunchReport.h"
#include "game/app/ScenePauseHook.h"
#include "game/levels/LHScene.h"
#include "game/run/CarWorld.h"
#include "game/run/RunStats.h"

class CameraObject;
class DeathTimer;
class GameOver;
class GamePause;
class CarObject;
class ObjectBG;
class ObjectFlock;
class ObjectTerrain;
class LHSprite;
namespace eng {
class Label;
class LayerColor;
class ProgressTimer;
class Sprite;
class Touch;
namespace ui {
class Button;
enum class TouchEventType;
}  // namespace ui
}  // namespace eng

class SceneGame : public LHScene, public ScenePauseHook, public CarWorld {
public:
    static constexpr int kSceneTag = 21;
    static constexpr const char* kLevelFile = "res/SceneGame.lhplist";
    static constexpr float kFixedStep = 1.0f / 120.0f;
    static constexpr int kStartDelayFrames = 41;
    static constexpr float kFuelPerFrame = 0.1f;
    static constexpr float kFuelPerCoin = 15.0f;
    static constexpr float kChainSeconds = 0.45f;
    static constexpr float kPoliceNear = 85.0f;
    static constexpr float kCrashImpulse = 1.4f;
    static constexpr int kContinueScore = 1001;  // a first crash from this score offers to continue
    static constexpr int kChainActionTag = 2;
    static constexpr int kLabelTag = 21;
    static constexpr int kDestroyedPoliceTag = 1012;
    static constexpr int kPressedButtonTag = 23;

    enum class Outcome { Running, ContinueOffer, GameOver, Restarting };

    static SceneGame* createScene();
    ~SceneGame() override;

    // --- Scene hooks ---
    bool initWithContentOfFile(const std::string& path) override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event* event) override;
    void onTouchesEnded(const std::vector<eng::Touch*>& touches, eng::Event* event) override;
    void onTouchesCancelled(const std::vector<eng::Touch*>& touches, eng::Event* event) override;
    LHNodeCreator createNodeObjectForSubclassWithName(const std::string& subclassType, const std::string& nodeType) override;
    void preSolveContact(LHContactInfo* info) override;
    void didBeginContact(LHContactInfo* info) override;

    // --- Scene changes ---
    static void replaceScene();
    static void replaceScene2();
    void restartGame();
    void restartGame2();

    // --- Controls, pause and tutorial ---
    bool setSoundsButton(eng::ui::TouchEventType type);
    void controle();
    void onKeyReleased(int keyCode) override;
    void pauseFunction() override;
    void pauseUI();
    void resumeUI();
    void pauseTutorial();
    void ResumeTutorial();
    void turnTotorialOff(eng::ui::Button* pressed);
    void skipTotorial1(eng::ui::Button* pressed);
    void skipUI();
    void startTrain();

    // --- Rules ---
    void update4Sec(float dt);
    bool coinCollect(LHSprite* coin);
    void restartCointCounter();
    void labelEffect(const std::string& text, eng::Node* parent, bool tinted, const eng::Color3B& color);
    void updateMission1();
    void updateMission2();
    void addMissionPart() {}
    void careDie();
    void GameOverFunction();
    void playAgain();
    // The HUD's coin counter shows runCoins again (the game-over popup changes them).
    void showRunCoins();

    // --- CarWorld ---
    CarObject* getPlayerCar() override;
    bool getisDead() const override { return isDead; }
    void addPoliceCar(ObjectFlock* police) override;
    void removePoliceCar(ObjectFlock* police) override;
    void addScaredBird() override { ++stats_.birdsScared; }
    void addMagnetPull() override { ++stats_.magnetPulls; }

    // --- State, for the report, the popups and tests ---
    const RunStats& getStats() const { return stats_; }
    RunStats& stats() { return stats_; }
    int getMissionNumber() const { return missionNumber; }
    bool getMission1Done() const { return mission1Done; }
    bool getMission2Done() const { return mission2Done; }
    bool getisPaused() const { return isPaused; }
    bool getControlsLocked() const { return controlsLocked; }
    bool getNoFuelDrain() const { return noFuelDrain; }
    bool getLevelUpPending() const { return levelUpPending; }
    Outcome getOutcome() const { return outcome_; }
    static const char* outcomeName(Outcome outcome);
    float getTimeScale() const { return timeScale; }
    size_t activeTouchCount() const { return activeTouches.size(); }
    size_t policeCarCount() const { return policeCars.size(); }
    ObjectTerrain* getTerrain() const { return terrain.get(); }
    eng::Node* getMissionPanel() const { return missionPanel; }
    GamePause* getPausePopup() const { return pausePopup.get(); }
    DeathTimer* getContinuePopup() const { return continuePopup.get(); }
    ::GameOver* getGameOverPopup() const { return gameOverPopup.get(); }
    // The run's section of the launch report.
    ReportObject report() const;

protected:
    SceneGame();

private:
    eng::Size winSize() const { return getContentSize(); }
    void buildTutorialOverlay();
    void addTutorialPage(int level, bool withButton, int buttonTag);
    void buildMissionPanel();
    void buildSplash();
    bool buildCar();
    void buildHud();
    void slideMissionPanelIn(float delay);
    bool missionPanelMoving() const;
    void markMissionDone(int which);
    void completeLevel();
    void showBanner(const std::string& text, bool wave);
    void freeze();
    void thaw();
    void stopLoop(int& soundId);
    void spawnPolice();
    void policeSlowMotion();
    // Drops a police car from the list; false when it was not in it.
    bool forgetPoliceCar(eng::Node* police);
    void destroyPolice(eng::Node* police, const eng::Vec2& point);
    void crashAt(const eng::Vec2& point);
    void leaveThroughOverlay(bool toGarage);
    void slideWavePanel(bool in);
    // Closes the pause popup at once (it resumes the run as it goes).
    void closePausePopup();

    RunStats stats_;
    eng::RefPtr<CarObject> car;
    eng::RefPtr<CameraObject> camera;
    // The run's background and terrain stream (one of each per run scene).
    eng::RefPtr<ObjectBG> bg;
    eng::RefPtr<ObjectTerrain> terrain;
    int missionNumber = 1;
    bool mission1Done = false, mission2Done = false, allMissionsDone = false;
    bool wordsEffectsOn = true;
    int runsStarted = 0;
    float comboPitch = 0.5f;
    bool isDead = false, isPaused = false, controlsLocked = false, noFuelDrain = false, levelUpPending = false;
    int startDelayFrames = 0;
    std::vector<eng::Touch*> activeTouches;
    int nitroSoundId = -1;
    bool nitroSoundPlaying = false;
    float timeScale = 1.0f;
    bool nearPolice = false;
    // Held, so that one whose terrain piece went away is dropped here, not left dangling.
    std::vector<eng::RefPtr<ObjectFlock>> policeCars;
    int sirenSoundId = -1, alertSoundId = -1;
    bool buttonsBlocked = false;
    Outcome outcome_ = Outcome::Running;
    // A crash found while contacts are delivered; taken after the step (see didBeginContact).
    bool crashPending_ = false;
    bool reported_ = false;  // a run that started is in the launch report
    eng::Vec2 crashPoint_;

    // HUD nodes (owned by the scene graph).
    eng::Label* scoreLabel = nullptr;
    eng::Label* coinLabel = nullptr;
    eng::Sprite* coinSprite = nullptr;
    eng::ui::Button* pauseButton = nullptr;
    eng::Sprite* reverseIndicator = nullptr;
    eng::Node* missionPanel = nullptr;
    eng::Node* mission1Panel = nullptr;
    eng::Node* mission2Panel = nullptr;
    eng::ProgressTimer* mission1Bar = nullptr;
    eng::ProgressTimer* mission2Bar = nullptr;
    eng::Sprite* mission1Tick = nullptr;
    eng::Sprite* mission2Tick = nullptr;
    eng::Sprite* wavePanel = nullptr;
    eng::ProgressTimer* wavePanelBar = nullptr;
    eng::Label* waveLabel = nullptr;
    eng::Sprite* handHint = nullptr;
    eng::ui::Button* skipTutorialButton = nullptr;
    eng::ui::Button* restartTutorialButton = nullptr;
    eng::RefPtr<GamePause> pausePopup;
    eng::RefPtr<DeathTimer> continuePopup;
    eng::RefPtr<::GameOver> gameOverPopup;
    eng::Vec2 missionPanelTarget_;
};
