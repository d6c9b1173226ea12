// Restarting a run, as the game-over popup's restart button does: the run scene leaves through
// the transition overlay and 1.3 s later a new run is built and faded in, the old one dropped.
// The desktop host starts a run (seed 7, mission level 5, null backend, no input) and restarts
// it every kCycle frames, kRestarts times. Prints the first load, then per restart the frame
// that builds the new run and the worst other frame of the cycle (the fade, the old scene going),
// their medians, and the worst frame of the session. Aim: no frame above 8 ms.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/RunSession.h"
#include "engine/scene/Director.h"
#include "game/run/SceneGame.h"

namespace {

constexpr int kRestarts = 12;
constexpr long long kCycle = 240;   // frames per restart: overlay, build, fade, some driving
constexpr long long kFirst = 60;    // the first restart begins here

double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    const std::string dir = RunSession::prepareScratch();
    if (dir.empty()) return 1;
    const long long frames = kFirst + kRestarts * kCycle;
    CommandLine options(DRIFT_DATA_DIR);
    if (!options.parse({"--frames", std::to_string(frames), "--seed", "7", "--save-dir", dir + "/save",
                        "--start", "run", "--set", "missionL=5", "--data", DRIFT_DATA_DIR, "--no-gl"})) {
        std::fprintf(stderr, "%s\n", options.error().c_str());
        return 1;
    }
    std::vector<double> frameMs(static_cast<size_t>(frames), 0.0);
    std::vector<const void*> sceneOf(static_cast<size_t>(frames), nullptr);
    int restartsAsked = 0;
    double launchMs = 0.0;
    int status = 0;
    {
        RunSession session(options);
        session.onFrame = [&](long long frame, double seconds) {
            frameMs[static_cast<size_t>(frame)] = seconds * 1e3;
            sceneOf[static_cast<size_t>(frame)] = eng::Director::getInstance()->getRunningScene();
            if (frame < kFirst || (frame - kFirst) % kCycle != 0 || restartsAsked == kRestarts) return;
            auto* run = dynamic_cast<SceneGame*>(eng::Director::getInstance()->getRunningScene());
            if (!run) return;
            run->restartGame();
            ++restartsAsked;
        };
        status = session.run();
        launchMs = session.launchSeconds() * 1e3;
    }
    std::filesystem::remove_all(dir);
    if (status != 0) {
        std::fprintf(stderr, "the session failed\n");
        return 1;
    }

    // The build frame of a cycle is its slowest; the rest of the cycle is "other".
    std::vector<double> builds, others;
    for (int r = 0; r < kRestarts; ++r) {
        const long long from = kFirst + r * kCycle, to = std::min(frames, from + kCycle);
        long long build = from;
        for (long long f = from; f < to; ++f)
            if (frameMs[static_cast<size_t>(f)] > frameMs[static_cast<size_t>(build)]) build = f;
        double other = 0.0;
        for (long long f = from; f < to; ++f)
            if (f != build) other = std::max(other, frameMs[static_cast<size_t>(f)]);
        builds.push_back(frameMs[static_cast<size_t>(build)]);
        others.push_back(other);
        std::printf("restart %2d: build frame %lld %.2f ms, worst other frame %.2f ms\n", r + 1, build,
                    frameMs[static_cast<size_t>(build)], other);
    }
    // Each restart must have made a new scene, or the figures time nothing.
    int scenes = 0;
    for (size_t f = 1; f < sceneOf.size(); ++f)
        if (sceneOf[f] != sceneOf[f - 1]) ++scenes;
    const auto worst = std::max_element(frameMs.begin() + 1, frameMs.end());
    std::printf("first load (launch %.1f ms + frame 0 %.1f ms): %.1f ms\n", launchMs, frameMs[0], launchMs + frameMs[0]);
    std::printf("restarts %d (scene changes seen %d): build frame median %.2f ms, worst %.2f ms; other frames median "
                "of worst %.2f ms\n",
                restartsAsked, scenes, median(builds), *std::max_element(builds.begin(), builds.end()), median(others));
    std::printf("worst frame after frame 0: %.2f ms (frame %td); aim: none above 8 ms\n", *worst,
                worst - frameMs.begin());
    return restartsAsked == kRestarts ? 0 : 1;
}
