// The main of every test program: a private per-user folder, recorded message
// boxes (a box never blocks a test), then GoogleTest.
#include <gtest/gtest.h>

// Test programs keep every shared library loaded to the end. SDL loads the device
// library (libudev) when it starts and drops it when it quits; once it is gone, the leak
// checker that runs at exit can no longer name the code behind an allocation the library
// kept, so the suppressions of system libraries (tests/lsan.supp) miss it and a clean run
// fails now and then. Loading a library again finds it still there, which the libraries
// in use allow. The game itself unloads as usual.
extern "C" int dlclose(void*) { return 0; }

namespace testsupport {
void InitTestEnvironment();
void CleanupTestEnvironment();
}  // namespace testsupport

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testsupport::InitTestEnvironment();
    int result = RUN_ALL_TESTS();
    testsupport::CleanupTestEnvironment();
    return result;
}
