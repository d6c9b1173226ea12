// RunSession: the benchmarks' scripted run. The desktop host plays bench/run.input from a
// fresh save (seed 7, mission level 5, straight into a run) for 3,000 frames and writes its
// launch report, which must match bench/run.report.json byte for byte: an optimisation
// that changes what the run does shows up as a failed benchmark. After a deliberate change
// of the run, the reference is rewritten from build-release with:
//   driftgame --no-gl --frames 3000 --seed 7 --save-dir $(mktemp -d)/save --start run
//     --set missionL=5 --input bench/run.input --report bench/run.report.json
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/CommandLine.h"
#include "desktop/DesktopHost.h"

class RunSession : public DesktopHost {
public:
    static constexpr long long kFrames = 3000;
    std::function<void(long long frame, double seconds)> onFrame;

    // extraArgs picks the drawing: {"--no-gl"} or {"--headless", "--size", "450x800"}.
    static std::vector<std::string> arguments(const std::string& saveDir, const std::string& report,
                                              const std::vector<std::string>& extraArgs) {
        std::vector<std::string> args = {"--frames",   std::to_string(kFrames), "--seed",  "7",
                                         "--save-dir", saveDir,                 "--start", "run",
                                         "--set",      "missionL=5",            "--input", std::string(BENCH_SOURCE_DIR) + "/run.input",
                                         "--data",     DRIFT_DATA_DIR,          "--report", report};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        return args;
    }

    explicit RunSession(const CommandLine& options) : DesktopHost(options) {}

    // Headless drivers and a fresh scratch folder; empty (with a line on stderr) when none can be made.
    static std::string prepareScratch() {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        char pattern[] = "/tmp/drift-bench-XXXXXX";
        if (!mkdtemp(pattern)) {
            std::fprintf(stderr, "cannot make a scratch folder\n");
            return {};
        }
        return pattern;
    }

    // Plays the run; false (with a line on stderr) when it fails or its report differs.
    static bool play(const std::vector<std::string>& extraArgs, const std::function<void(RunSession&)>& setUp,
                     const std::function<void(const RunSession&)>& done) {
        const std::string dir = prepareScratch();
        if (dir.empty()) return false;
        const std::string report = dir + "/report.json";
        CommandLine options(DRIFT_DATA_DIR);
        if (!options.parse(arguments(dir + "/save", report, extraArgs))) {
            std::fprintf(stderr, "%s\n", options.error().c_str());
            return false;
        }
        bool ok = true;
        {
            RunSession session(options);
            if (setUp) setUp(session);
            if (session.run() != 0) {
                std::fprintf(stderr, "the run failed\n");
                ok = false;
            }
            if (ok && done) done(session);
        }
        const std::string expected = std::string(BENCH_SOURCE_DIR) + "/run.report.json";
        const std::string got = slurp(report), want = slurp(expected);
        if (ok && got != want) {
            std::fprintf(stderr, "report: DIFFERS from bench/run.report.json:\n%s\n", got.c_str());
            ok = false;
        } else if (ok) {
            std::printf("report: identical to bench/run.report.json\n");
        }
        std::filesystem::remove_all(dir);
        return ok;
    }

    static std::string slurp(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

protected:
    void frameDone(long long frame, double seconds) override {
        if (onFrame) onFrame(frame, seconds);
    }
};
