// Linked into every test executable: tests never need a display or a sound device, so
// SDL's offscreen video and dummy audio drivers are the defaults unless set otherwise.
#include <cstdlib>

namespace {

struct TestEnvironment {
    TestEnvironment() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
};

const TestEnvironment testEnvironment;

}  // namespace
