// Linked into every test executable: tests never need a display or a sound device, so
// SDL's offscreen video and dummy audio drivers are the defaults unless set otherwise.
// Mesa's software rasteriser draws on the calling thread: its worker threads only add load
// on a small machine, and LeakSanitizer's exit-time scan has crashed while they wound down.
#include <cstdlib>

namespace {

struct TestEnvironment {
    TestEnvironment() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("LP_NUM_THREADS", "0", 0);
    }
};

const TestEnvironment testEnvironment;

}  // namespace
