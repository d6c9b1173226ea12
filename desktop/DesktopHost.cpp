#include "desktop/DesktopHost.h"
#include "desktop/LevelViewer.h"
#include "desktop/DesktopWindow.h"

#include <chrono>
#include <cstdio>
#include <fstream>

#include <SDL2/SDL.h>

#include "desktop/InputScript.h"

#include "engine/base/FileUtils.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Random.h"
#include "engine/base/UserDefault.h"
#include "engine/nodes/BMFontConfiguration.h"
#include "engine/network/HttpClient.h"
#include "engine/platform/Application.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "game/app/AppDelegate.h"
#include "game/app/ContentValidator.h"
#include "game/app/LaunchReport.h"
#include "game/app/TimerHelper.h"
#include "game/garage/PlayerProgress.h"
#include "game/garage/ProgressKeyText.h"
#include "game/garage/DataShared.h"
#include "game/multiplayer/GCBridge.h"
#include "game/multiplayer/StateManager.h"
#include "game/popups/FocusNavigator.h"
#include "game/levels/LHUtils.h"
#include "platform/HostActivity.h"

int DesktopHost::run() {
    // The viewer's switches need a level to work on.
    const char* viewerFlag = options_.dump ? "--dump" : options_.physicsDebug ? "--physics-debug" : nullptr;
    if (viewerFlag && options_.scenePath.empty()) {
        std::fprintf(stderr, "driftgame: %s needs --scene PATH\n", viewerFlag);
        return 2;
    }
    // The loader's error lines are diagnostics: standard output is kept for what was asked
    // for (--dump's JSON, --validate's report, --stats).
    LHUtils::setMessageOutput(stderr);
    // Folders on the command line are taken from the working folder, as a shell user means them.
    const std::string dataDir = eng::FileUtils::absolutePath(options_.dataDir);
    eng::FileUtils& files = eng::FileUtils::getInstance();
    if (!files.isDirectoryExist(dataDir)) {
        std::fprintf(stderr, "driftgame: data folder '%s' does not exist\n", options_.dataDir.c_str());
        return 2;
    }
    files.addSearchPath(dataDir);
    if (!options_.saveDir.empty()) {
        const std::string saveDir = eng::FileUtils::absolutePath(options_.saveDir);
        if (!files.createDirectory(saveDir)) {
            std::fprintf(stderr, "driftgame: cannot create save folder '%s'\n", options_.saveDir.c_str());
            return 2;
        }
        files.setWritablePath(saveDir);
    }
    if (options_.hasSeed) eng::seedRandom(options_.seed);
    if (!options_.remoteUrl.empty()) DataShared::getInstance()->setRemoteUrl(options_.remoteUrl);
    if (options_.validate) return ContentValidator(dataDir).report(stdout);
    if (options_.dump) return LevelViewer::dump(options_.scenePath, options_.frames);
    InputScript script;
    if (!options_.inputFile.empty() && !script.load(options_.inputFile)) {
        std::fprintf(stderr, "driftgame: --input %s: %s\n", options_.inputFile.c_str(), script.error().c_str());
        return 2;
    }
    // Progress given on the command line wins over the first-run defaults, so those go first.
    if (!options_.settings.empty() || !options_.startScene.empty()) PlayerProgress::writeFirstRunDefaults();
    for (const auto& setting : options_.settings) {
        std::string why;
        if (!ProgressKeyText::store(setting.first, setting.second, why)) {
            std::fprintf(stderr, "driftgame: --set %s=%s: %s\n", setting.first.c_str(), setting.second.c_str(), why.c_str());
            return 2;
        }
    }
    AppDelegate::setStartScene(options_.startScene);

    HostActivity* activity = HostActivity::getInstance();
    activity->install();
    HostActivity::AdOutcome adOutcome = HostActivity::AdOutcome::Watched;
    HostActivity::parseAdOutcome(options_.ads, adOutcome);
    activity->setAdOutcome(adOutcome);

    appNativeInit();
    eng::Application* app = eng::Application::getInstance();
    app->initGLContextAttrs();

    // GL in a window, or offscreen with --headless (or when no window can be opened);
    // without any GL, the null backend counts what would have been drawn.
    DesktopWindow window;
    const int width = options_.width > 0 ? options_.width : DesktopWindow::kDefaultWidth;
    const int height = options_.height > 0 ? options_.height : DesktopWindow::kDefaultHeight;
    bool hasGL = false;
    // The first scene's sheets decode while GL starts (without GL there is nothing to overlap).
    if (!options_.noGL && options_.scenePath.empty()) AppDelegate::prefetchFirstScene();
    if (options_.noGL) {
        // the null backend only
    } else if (!options_.headless) {
        hasGL = window.open(false, width, height);
        if (!hasGL) std::fprintf(stderr, "driftgame: cannot open a window (%s); running headless\n", window.error().c_str());
    }
    if (!hasGL && !options_.noGL) {
        hasGL = window.open(true, width, height);
        if (!hasGL)
            std::fprintf(stderr, "driftgame: no offscreen GL (%s); drawing into the null backend\n",
                         window.error().c_str());
    }

    // Headless, everything that would wait on the wall clock follows the frames instead.
    long long frame = 0;
    const bool frameClock = options_.headless || window.isOffscreen() || !hasGL;
    // Recordings go to the save folder; a window shows them with the desktop's viewer.
    std::string saveFolder = files.getWritablePath();
    while (saveFolder.size() > 1 && saveFolder.back() == '/') saveFolder.pop_back();
    activity->setRecordingFolder(saveFolder.empty() ? "." : saveFolder);
    if (!options_.headless && !window.isOffscreen())
        activity->setViewer([](const std::string& path) { SDL_OpenURL(("file://" + path).c_str()); });
    std::vector<uint8_t> recorded;  // the frame being handed to the recorder
    if (frameClock) {
        activity->useFrameClock(true);
        TimerHelper::getInstance()->setTimeSource([&frame] {
            TimerHelper::Now now;
            now.boot = 1000.0 + static_cast<double>(frame) / 60.0;
            now.calendar = 1767225600.0 + static_cast<double>(frame / 60);
            now.bootId = "frame-clock";
            return now;
        });
    }
    std::ofstream record;
    // Menu screens take the navigation keys and pad buttons as focus moves.
    window.input().setNavigation([](const InputEvent& event) {
        const bool down = event.phase == InputEvent::Phase::Down;
        if (event.kind == InputEvent::Kind::Key) return FocusNavigator::getInstance()->consumeKey(event.name, down);
        if (event.kind == InputEvent::Kind::Pad) return FocusNavigator::getInstance()->consumeButton(event.name, down);
        return false;
    });
    if (!options_.recordFile.empty()) {
        record.open(options_.recordFile, std::ios::binary | std::ios::trunc);
        if (!record) {
            std::fprintf(stderr, "driftgame: cannot write '%s'\n", options_.recordFile.c_str());
            return 2;
        }
        record << "# driftgame --record\n";
        window.input().setRecorder([&](const InputEvent& event) {
            InputEvent stamped = event;
            stamped.frame = frame;
            record << InputScript::format(stamped) << "\n";
            record.flush();
        });
    }

    eng::Director* director = eng::Director::getInstance();
    eng::NullRenderBackend nullBackend;
    if (!hasGL) director->getRenderer()->setBackend(&nullBackend);

    int status = 0;
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::time_point from) {
        return std::chrono::duration<double>(Clock::now() - from).count();
    };
    // --scene replaces the game's first scene by the level viewer's.
    const Clock::time_point launchStart = Clock::now();
    const bool launched =
        options_.scenePath.empty() ? app->applicationDidFinishLaunching() : LevelViewer::open(options_.scenePath);
    launchSeconds_ = seconds(launchStart);
    if (!launched) {
        std::fprintf(stderr, "driftgame: launching failed\n");
        status = 1;
    } else {
        if (options_.frames < 0 && (!hasGL || window.isOffscreen()))
            std::fprintf(stderr, "driftgame: headless without --frames: running until interrupted (Ctrl+C)\n");
        const float frameTime = 1.0f / 60.0f;
        const bool screenshot = !options_.screenshot.empty();
        size_t nextScripted = 0;
        const std::vector<InputEvent>& scripted = script.events();
        for (; options_.frames < 0 || frame < options_.frames; ++frame) {
            const Clock::time_point frameStart = Clock::now();
            window.pollEvents(app);
            while (nextScripted < scripted.size() && scripted[nextScripted].frame <= frame)
                window.input().apply(scripted[nextScripted++], app);
            if (director->isEnding()) break;
            if (!director->isAnimating() && !window.isOffscreen() && hasGL) {
                // In the background: no frames, just wait for the window to come back.
                window.waitEvents(app, 100);
                --frame;
                continue;
            }
            window.updateLayout();
            director->mainLoop(frameTime);
            GameplayRecorder& recorder = activity->getRecorder();
            int recordedWidth = 0, recordedHeight = 0;
            if (hasGL && recorder.wantsFrame() && window.captureFrame(recordedWidth, recordedHeight, recorded))
                recorder.pushFrame(recorded.data(), recordedWidth, recordedHeight);
            // Keep the pixels of the last frame (every frame when there is no last one).
            const bool last = options_.frames >= 0 && frame + 1 == options_.frames;
            window.present(screenshot && (last || options_.frames < 0));
            const double frameSeconds = seconds(frameStart);
            frameTimes_.add(frameSeconds);
            if (options_.stats && frameTimes_.count() == 1) {
                // Printed at once, so a launcher can time the way to the first frame.
                std::printf("stats: first frame drawn, launch %.1f ms, frame %.1f ms\n", launchSeconds_ * 1e3,
                            frameTimes_.worstSeconds() * 1e3);
                std::fflush(stdout);
            }
            frameDone(frame, frameSeconds);
            // A search or a match counts frames as time, so even a headless run takes them in
            // real time then.
            window.waitForNextFrame(director->getAnimationInterval(), GCBridge::needsRealTimePacing());
            if (frameClock) activity->advanceFrameClock(frameTime);
        }
        if (screenshot && !window.writeScreenshot(options_.screenshot)) status = 1;
    }
    if (options_.stats) {
        std::printf("stats: frames %u, draw calls %u in the last frame, renderer %s\n", director->getTotalFrames(),
                    director->getRenderer()->getLastDrawCalls(), hasGL ? window.describe().c_str() : "null");
        std::printf("stats: frame times mean %.3f ms, p99 %.3f ms, worst %.3f ms (frame %lld)\n",
                    frameTimes_.meanSeconds() * 1e3, frameTimes_.percentileSeconds(0.99) * 1e3,
                    frameTimes_.worstSeconds() * 1e3, frameTimes_.worstIndex());
    }
    if (!options_.reportFile.empty() &&
        !LaunchReport::getInstance()->write(options_.reportFile, frame, LaunchReport::runningSceneClass()))
        status = 1;
    window.input().setRecorder(nullptr);
    window.input().setNavigation(nullptr);
    // Drop the scenes while the backend still exists.
    director->end();
    director->mainLoop(0.0f);
    // What the game stored reaches the disk before the process ends.
    eng::UserDefault::getInstance().flush();
    // The engine's font cache outlives every label; nothing uses it after the scenes.
    eng::BMFontConfiguration::purgeCache();
    director->getRenderer()->setBackend(nullptr);
    // Other threads first (their reports would go nowhere), then the audio device.
    eng::HttpClient::destroyInstance();
    HostActivity::destroyInstance();
    if (GameServices* services = StateManager::GetGameServices()) services->RealTimeMultiplayer().stop();
    eng::AudioEngine::end();
    return status;
}
