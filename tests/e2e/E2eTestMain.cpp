// Test entry of the whole-program runs: the process and every qorvc it starts put their temporary files in a
// folder of this process's own, removed at exit.
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    const qorv::test::TPrivateTempFolder temp;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
