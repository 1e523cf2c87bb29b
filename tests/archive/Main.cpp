// archive_tests' own main: the tests that kill a writer with a sweeper start this program again
// as the sweeper's helper on Windows, as darvex-cli is started again, so it hands over to the
// sweeper first.
#include <gtest/gtest.h>

#include "archive/Sweeper.h"

int main(int argc, char** argv) {
    const int swept = files::RunSweeperIfAsked(argc, argv);
    if (swept >= 0) return swept;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
