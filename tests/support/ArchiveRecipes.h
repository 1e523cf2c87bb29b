// The named test archives that more than one program builds: the archive library's tests, the
// window's tests and the fuzzer's seeds.
#pragma once

#include "tests/support/PodWriter.h"

// "CARS VOLUME": TRUCK\BIGFOOT.BIN (13 bytes), TRUCK\RAM.BIN (3) and an empty README.TXT.
PodRecipe ThreeCars();

// "TRUCKS": six entries of a few bytes in three folders and the top (TRUCK\RAM.BIN, the
// second, holds "ram bytes"; SOUND\HORN.WAV, the fifth, is the only name with HORN).
PodRecipe Trucks();
