// Cold start: driftgame started as a new process on a fresh save, headless (offscreen GL),
// timed from the fork to the moment it reports its first frame drawn (--stats prints that
// line at once): the loading scene's first frame, and a run's first frame (--start run).
// Five launches each, on every core and pinned to cores 0 and 1 (as `taskset -c 0,1`);
// the median and the best. Aim: at most 300 ms to the first frame.
#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kLaunches = 5;

// Milliseconds to the first-frame line, or a negative number when the launch failed.
double launchOnce(bool run, bool pinned) {
    char pattern[] = "/tmp/drift-cold-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) return -1;
    const std::string save = std::string(dir) + "/save";
    int out[2];
    if (pipe(out) != 0) return -1;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (pinned) {
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(0, &set);
            CPU_SET(1, &set);
            sched_setaffinity(0, sizeof set, &set);
        }
        dup2(out[1], STDOUT_FILENO);
        const int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) dup2(devnull, STDERR_FILENO);
        close(out[0]);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::vector<const char*> args = {DRIFTGAME_EXE, "--headless", "--frames", "1", "--stats", "--save-dir", save.c_str()};
        if (run) {
            args.push_back("--start");
            args.push_back("run");
        }
        args.push_back(nullptr);
        execv(DRIFTGAME_EXE, const_cast<char* const*>(args.data()));
        _exit(127);
    }
    close(out[1]);
    std::string text;
    double ms = -1;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<size_t>(n));
        if (ms < 0 && text.find("stats: first frame drawn") != std::string::npos)
            ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    std::filesystem::remove_all(dir);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

struct Figure {
    double median = 0, best = 0;
};

bool measure(bool run, bool pinned, Figure& out) {
    std::vector<double> ms;
    for (int i = 0; i < kLaunches; ++i) {
        const double t = launchOnce(run, pinned);
        if (t < 0) {
            std::fprintf(stderr, "cold_start: %s did not draw a first frame\n", DRIFTGAME_EXE);
            return false;
        }
        ms.push_back(t);
    }
    std::sort(ms.begin(), ms.end());
    out.median = ms[ms.size() / 2];
    out.best = ms.front();
    return true;
}

}  // namespace

int main() {
    std::printf("cold_start: %s, fresh save, headless, %d launches each (median, best)\n", DRIFTGAME_EXE, kLaunches);
    Figure loading, run, loading2, run2;
    if (!measure(false, false, loading) || !measure(true, false, run) || !measure(false, true, loading2) ||
        !measure(true, true, run2))
        return 1;
    std::printf("all cores: loading scene first frame %.0f ms (best %.0f), run first frame (--start run) %.0f ms (best %.0f)\n",
                loading.median, loading.best, run.median, run.best);
    std::printf("2 cores (0,1): loading scene first frame %.0f ms (best %.0f), run first frame %.0f ms (best %.0f)\n",
                loading2.median, loading2.best, run2.median, run2.best);
    std::printf("ratio run first frame / 300 ms aim: %.2f all cores, %.2f on 2 cores (aim: at most 1)\n",
                run.median / 300.0, run2.median / 300.0);
    return 0;
}
