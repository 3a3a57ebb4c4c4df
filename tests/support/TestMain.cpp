// The main of every test program: a private per-user folder, recorded message
// boxes (a box never blocks a test), then GoogleTest.
#include <gtest/gtest.h>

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
