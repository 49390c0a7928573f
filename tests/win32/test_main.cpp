// One executable for the runtime's Win32 tests. Run with "--child <mode>"
// it is instead the small program that the process tests start and watch.

#include <cstring>

#include <gtest/gtest.h>

#include "runtime/win32/runtime.h"
#include "test_program.h"

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0) return win32_tests::RunChild(argv[2]);
    testing::InitGoogleTest(&argc, argv);
    runtime::InitRuntime(&win32_tests::TestProgram());
    return RUN_ALL_TESTS();
}
