/*
 * Builds two small fixed recipes, each returned by value, so a caller can change its own freely.
 * The header describes entries by position and size, so order and contents must match it.
 */
#include "tests/support/ArchiveRecipes.h"

PodRecipe ThreeCars() {
    PodRecipe s;
    s.volume = "CARS VOLUME";
    s.entries = {
        {"TRUCK\\BIGFOOT.BIN", "bigfoot bytes"}, {"TRUCK\\RAM.BIN", "ram"}, {"README.TXT", ""}};
    return s;
}

PodRecipe Trucks() {
    PodRecipe s;
    s.volume = "TRUCKS";
    s.entries = {{"TRUCK\\BIGFOOT.BIN", "bigfoot"}, {"TRUCK\\RAM.BIN", "ram bytes"},
                 {"ART\\SELECT.PCX", "pcx"},        {"README.TXT", "read me"},
                 {"SOUND\\HORN.WAV", "honk"},       {"SOUND\\CRASH.WAV", "crash"}};
    return s;
}
