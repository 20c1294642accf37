// The Windows tests' main: GoogleTest, then a closing line that says every test passed. Under
// Wine a crashed test program can exit with 0, so the test runner checks that line instead.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::string name = argc > 0 ? argv[0] : "tests";
    if (const size_t slash = name.find_last_of("/\\"); slash != std::string::npos) {
        name.erase(0, slash + 1);
    }
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0) {
        name.resize(name.size() - 4);
    }
    if (result == 0) {
        std::printf("All tests of %s passed.\n", name.c_str());
    }
    std::fflush(stdout);
    return result;
}
