// archive_tests' own main: it starts the sweeper as darvex-cli and darvex.exe do, so that the
// tests write with it; the tests that kill a writer start this program again as their writer
// (and on Windows as its sweeper's helper), so it hands over to the sweeper first.
#include <gtest/gtest.h>

#include "archive/Sweeper.h"

int main(int argc, char** argv) {
    const int swept = files::Sweeper::HandOver(argc, argv);
    if (swept >= 0) return swept;
    files::Sweeper::Start();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
