// SceneGameMP: the one-against-one race (scene tag 673), loaded from "res/SceneGameMP.lhplist"
// once the room bridge reports a begun match. Both devices load the agreed map and put their
// own car at the host's or the guest's start; each drives only its own car and shows the
// opponent's from the motion messages. A racing map is won by two laps through the five
// checkpoints, a coin map by more coins when the 43-second clock runs out. The local count
// goes to the opponent whenever it changes and each side decides its own result from the
// two counts; a win pays and counts toward the leaderboard and the per-car skin challenges.
// The rules are RaceProgress's, the opponent's display RemoteCarFollower's, the rewards
// RaceRewards'; this class shows them.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "game/app/LaunchReport.h"
#include "game/app/iosFunctions.h"
#include "game/levels/LHScene.h"
#include "game/multiplayer/GCCallBack.h"
#include "game/multiplayer/RaceProgress.h"
#include "game/multiplayer/RaceRewards.h"
#include "game/multiplayer/RemoteCarFollower.h"

class GamePause;

class CameraObject;
class CarObject;
class GCBridge;
class LHAsset;
class LHSprite;
class ObjectBG;
class ObjectTerrainMP;
namespace eng {
class Label;
class Sprite;
class Touch;
namespace ui {
enum class TouchEventType;
}  // namespace ui
}  // namespace eng

class SceneGameMP : public LHScene, public GCCallBack, public iosEveryPlay {
public:
    static constexpr int kSceneTag = 673;
    static constexpr const char* kLevelFile = "res/SceneGameMP.lhplist";
    static constexpr int kCoinSeconds = 43;
    static constexpr int kWaitFrames = 240;      // frames to wait for the opponent's first motion
    static constexpr int kRelayTimeOut = 40;     // frames without the relay before the indicator
    static constexpr int kOpponentTimeOut = 60;  // frames without the opponent's motion
    static constexpr int kComboActionTag = 2;
    static constexpr int kLabelTag = 21;
    static constexpr int kPressedButtonTag = 23;
    static constexpr size_t kTraceLimit = 30000;

    static SceneGameMP* createScene();
    ~SceneGameMP() override;

    bool initWithContentOfFile(const std::string& path) override;
    void update(float dt) override;
    void onExit() override;
    void onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event* event) override;
    void onTouchesEnded(const std::vector<eng::Touch*>& touches, eng::Event* event) override;
    void onTouchesCancelled(const std::vector<eng::Touch*>& touches, eng::Event* event) override;
    LHNodeCreator createNodeObjectForSubclassWithName(const std::string& subclassType, const std::string& nodeType) override;
    void preSolveContact(LHContactInfo* info) override;

    // GCCallBack
    void matchStarted() override {}
    void matchEnded() override;
    void matchCancelled() override { connectionLost = true; }
    // iosEveryPlay
    void didFinshUploadinVideo(int result) override;

    void updateF(float dt);
    void controle();
    void countdownScheduler();
    bool coinCollect(LHSprite* coin, eng::Node* car);
    void gameEnd();
    void youWon();
    void youLost();
    void openCar(int car, int skin);
    void pauseUI(eng::ui::TouchEventType type);
    void pauseFunction();
    void resumeUI();
    void mainMenu();
    void mainMenuUI(eng::ui::TouchEventType type);
    void shareGamePlay(eng::ui::TouchEventType type);
    void showLeaderboard(eng::ui::TouchEventType type);
    void labelEffect(const std::string& text, eng::Node* node, bool tinted, const eng::Color3B& color);
    std::string getTimerTextForTime(int seconds) const;
    float recalculateTemporalDelayBasedOnHistory(float delay) { return follower_.recalculateTemporalDelayBasedOnHistory(delay); }
    void updateSpritePositionFromNetworkUpdate(float delay, const b2Vec2& position, const b2Vec2& velocity);
    void updatePlayer2();
    static void replaceScene();
    void restartCointCounter() { comboCount = 0; }
    void onKeyReleased(int keyCode) override;

    // --- State, for the report and tests ---
    RaceProgress::Mode getRaceMode() const { return raceMode; }
    RaceProgress::Result getResult() const { return result_; }
    int getMap() const { return map_; }
    int getLaps() const { return progress_.laps(); }
    int getNextCheckpoint() const { return progress_.nextCheckpoint(); }
    int getMyCount() const { return myCount; }
    int getOpponentCount() const { return opponentCount; }
    int getCountdown() const { return countdown; }
    int getTimeLeft() const { return timeLeft; }
    bool getRaceOver() const { return raceOver; }
    bool getIsDraw() const { return isDraw; }
    bool getisPaused() const { return isPaused; }
    GamePause* getPausePopup() const { return pausePopup.get(); }
    bool getCarsPlaced() const { return carsPlaced; }
    bool getOpponentSeen() const { return opponentSeen; }
    int getWaitFrames() const { return waitFrames; }
    int getComboCount() const { return comboCount; }
    CarObject* getLocalCar() const { return localCar.get(); }
    CarObject* getRemoteCar() const { return remoteCar.get(); }
    eng::Sprite* getArrow() const { return arrow; }
    bool isRelayIndicatorShown() const { return relayIndicator != nullptr; }
    bool isOpponentIndicatorShown() const { return opponentIndicator != nullptr; }
    // The race's section of the launch report.
    ReportObject report() const;

protected:
    SceneGameMP();

private:
    eng::Size winSize() const { return getContentSize(); }
    GCBridge* bridge() const;
    bool buttonGuard(eng::ui::TouchEventType type);
    void buildVersusScreen();
    void buildHud();
    bool loadMap();
    // Car n's "MainCar" moved into the game world at the start node; null when missing.
    LHSprite* placeCar(int n, const std::string& start);
    void placeCars();
    void updateIndicators();
    void updateArrow();
    void opponentCountChanged(int count);
    void checkpointPassed(const std::string& name);
    void resultScreen(bool won);
    void unlockAll(const std::vector<RaceRewards::Unlock>& unlocks);
    void leaveToGarage();
    void traceFrame();

    eng::RefPtr<CarObject> localCar;
    eng::RefPtr<CarObject> remoteCar;
    eng::RefPtr<CameraObject> camera;
    eng::RefPtr<ObjectBG> bg;
    eng::RefPtr<ObjectTerrainMP> terrain;
    LHAsset* mapAsset = nullptr;
    RaceProgress::Mode raceMode = RaceProgress::Mode::Coins;
    RaceProgress progress_;
    RemoteCarFollower follower_;
    RaceProgress::Result result_ = RaceProgress::Result::None;
    int map_ = 0;
    int myCount = 0;
    int opponentCount = 0;
    int comboCount = 0;
    float comboPitch = 0.5f;
    int countdown = 3;
    int timeLeft = 0;
    bool raceOver = false;
    bool isDraw = false;
    bool wonRace = false;
    bool isPaused = false;
    bool connectionLost = false;
    bool buttonsBlocked = false;
    bool wordsOn = true;
    bool carsPlaced = false;
    bool opponentSeen = false;
    int waitFrames = 0;
    float arrowOffsetX = 0.0f, arrowOffsetY = 0.0f;
    std::vector<eng::Touch*> touchesArrayMP;
    // Last count shown for the opponent, so the label and the rule run on changes only.
    int shownOpponentCount = -1;

    eng::Node* timerHost = nullptr;  // "TextureBW"
    eng::Sprite* countdownSprite = nullptr;
    eng::Sprite* arrow = nullptr;
    eng::Sprite* leftPanel = nullptr;
    eng::Sprite* rightPanel = nullptr;
    eng::Label* myCountLabel = nullptr;
    eng::Label* opponentCountLabel = nullptr;
    eng::Sprite* clockPanel = nullptr;
    eng::Label* clockLabel = nullptr;
    eng::Sprite* relayIndicator = nullptr;
    eng::Sprite* opponentIndicator = nullptr;
    eng::RefPtr<GamePause> pausePopup;
    // Wall-clock samples of both cars, for measuring the display's error across processes.
    std::vector<std::string> trace_;
};
