// The scripted run of RunSession drawn offscreen at 450 × 800 by the GLES backend on
// whatever GL the machine has (Mesa's software rasteriser here), each frame finished at
// its present: median, p99 and worst frame time and the draw calls per frame, on every
// core and again pinned to two (cores 0 and 1, as `taskset -c 0,1`). Each pass runs in a
// child process, so the second starts as cold as the first. Aims: at most 20 draw calls
// in a typical frame, 60 frames per second or better on two cores.
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/BatchBreakdown.h"
#include "bench/RunSession.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"

namespace {

// A frame in the middle of the run, driving with the HUD up, whose batches are printed.
constexpr long long kBreakdownFrame = 1500;

struct Pass {
    double median = 0, p99 = 0, worst = 0, fps = 0;
    unsigned typicalDrawCalls = 0, maxDrawCalls = 0;
};

// breakdownFrame >= 0: prints that frame's batches.
bool runPass(Pass& out, long long breakdownFrame) {
    std::vector<unsigned> drawCalls;
    FrameTimes afterFirst;
    const bool ok = RunSession::play(
        {"--headless", "--size", "450x800"},
        [&](RunSession& session) {
            session.onFrame = [&](long long frame, double seconds) {
                const eng::Renderer* renderer = eng::Director::getInstance()->getRenderer();
                drawCalls.push_back(renderer->getLastDrawCalls());
                if (frame == breakdownFrame)
                    std::printf("frame %lld: %u draw calls\n%s", frame, renderer->getLastDrawCalls(),
                                BatchBreakdown::describe(*renderer).c_str());
                if (frame > 0) afterFirst.add(seconds);
            };
        },
        nullptr);
    if (!ok || drawCalls.empty()) return false;
    std::sort(drawCalls.begin(), drawCalls.end());
    out.typicalDrawCalls = drawCalls[drawCalls.size() / 2];
    out.maxDrawCalls = drawCalls.back();
    out.median = afterFirst.percentileSeconds(0.5);
    out.p99 = afterFirst.percentileSeconds(0.99);
    out.worst = afterFirst.worstSeconds();
    out.fps = 1.0 / afterFirst.meanSeconds();
    return true;
}

// The pass in a child process, optionally on cores 0 and 1 only.
bool runChild(bool pinned, Pass& out) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return false;
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        close(pipeFds[0]);
        if (pinned) {
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(0, &set);
            CPU_SET(1, &set);
            if (sched_setaffinity(0, sizeof set, &set) != 0) _exit(3);
        }
        Pass pass;
        const bool ok = runPass(pass, pinned ? -1 : kBreakdownFrame);
        std::fflush(stdout);
        if (ok && write(pipeFds[1], &pass, sizeof pass) != static_cast<ssize_t>(sizeof pass)) _exit(4);
        _exit(ok ? 0 : 1);
    }
    close(pipeFds[1]);
    const bool got = read(pipeFds[0], &out, sizeof out) == static_cast<ssize_t>(sizeof out);
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return got && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void print(const char* name, const Pass& p) {
    std::printf("%s: median %.2f ms, p99 %.2f ms, worst %.2f ms, %.0f frames per second; draw calls typical %u, most %u\n",
                name, p.median * 1e3, p.p99 * 1e3, p.worst * 1e3, p.fps, p.typicalDrawCalls, p.maxDrawCalls);
}

}  // namespace

int main() {
    std::printf("run_render: %lld frames of the scripted run drawn offscreen at 450x800 (after frame 0)\n",
                RunSession::kFrames);
    Pass all, two;
    if (!runChild(false, all)) return 1;
    print("all cores", all);
    if (!runChild(true, two)) return 1;
    print("2 cores (0,1)", two);
    std::printf("ratio median frame 2 cores / all cores: %.2f (2 cores: %.0f frames per second, aim: at least 60)\n",
                two.median / all.median, two.fps);
    return 0;
}
