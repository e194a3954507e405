// Linked into every test binary: points the tests at the built assets and their scratch folder,
// and keeps SDL off real devices, before anything else runs. Values already in the environment
// win, so a developer can point a run elsewhere.
#include <cstdlib>

namespace {

struct TestEnvironment {
    TestEnvironment() {
        setenv("QUORBLY_ASSETS", QUORBLY_TEST_ASSETS, 0);
        setenv("QUORBLY_TEST_TMP", QUORBLY_TEST_SCRATCH, 0);
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
};

const TestEnvironment environment;

}  // namespace
