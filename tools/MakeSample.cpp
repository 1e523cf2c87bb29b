// Writes a sample application folder for trying Darvex out: a few POD2 archives, with folders
// in their entry names, and one file that is not an archive. Usage: make_sample FOLDER
#include <cstdio>
#include <string>

#include "PodWriter.h"

namespace {

std::string Bytes(const std::string& seed, size_t size) {
    std::string s;
    while (s.size() < size) s += seed;
    s.resize(size);
    return s;
}

PodRecipe Cars() {
    PodRecipe s;
    s.volume = "CARS - SAMPLE TRUCKS AND THEIR PAINT";
    s.entries = {
        {"TRUCK\\BIGFOOT.BIN", Bytes("bigfoot ", 4096)},
        {"TRUCK\\BIGFOOT.RAW", Bytes("paint ", 12000)},
        {"TRUCK\\RAM.BIN", Bytes("ram ", 2048)},
        {"TRUCK\\RAM.RAW", Bytes("paint ", 9000)},
        {"ART\\TRUCKS\\SELECT.PCX", Bytes("pcx ", 30000)},
        {"README.TXT", "Sample archive made by Darvex's own test writer.\r\n"},
    };
    return s;
}

PodRecipe Tracks() {
    PodRecipe s;
    s.volume = "TRACKS";
    for (int i = 1; i <= 40; ++i) {
        std::string n = std::to_string(i);
        s.entries.push_back({"WORLD\\TRACK" + n + "\\TERRAIN.BIN", Bytes("terrain" + n, 500u + i)});
        s.entries.push_back({"WORLD\\TRACK" + n + "\\SKY.RAW", Bytes("sky" + n, 300u + i)});
    }
    return s;
}

PodRecipe Sounds() {
    PodRecipe s;
    s.volume = "SOUNDS";
    s.entries = {{"SOUND\\ENGINE.WAV", Bytes("vroom ", 6000)},
                 {"SOUND\\HORN.WAV", Bytes("honk ", 1500)},
                 {"SOUND\\CRASH.WAV", Bytes("crash ", 2500)}};
    return s;
}

// Names as long as an archive holds them (32 characters), wider than the name column, and a
// volume name of all 80 characters: more than the table's columns and the volume line show.
PodRecipe Paint() {
    PodRecipe s;
    s.volume = "PAINT SHOP - EVERY COLOUR SCHEME OF EVERY TRUCK IN THE GAME, WITH DECALS AND RIMS";
    s.volume.resize(80);
    const char* trucks[] = {"GOLIATH", "MAMMOTH", "MUDWARRIOR", "WOMBAT", "BEHEMOTH"};
    const char* schemes[] = {"FLAMES_RED",      "DESERT_CAMO", "MIDNIGHT_MAROON_W",
                             "WHITE_WOLF_MOON", "GOLD",        "CHECKERBOARD_MW"};
    for (const char* truck : trucks)
        for (const char* scheme : schemes) {
            const std::string name = std::string(truck) + "\\" + scheme + ".PCX";
            s.entries.push_back({name.substr(0, 32), Bytes(std::string(scheme) + " ", 700)});
        }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    bool ok =
        SaveFile(folder + "/CARS.POD", BuildPod(Cars())) &&
        SaveFile(folder + "/TRACKS.POD", BuildPod(Tracks())) &&
        SaveFile(folder + "/Sounds.pod", BuildPod(Sounds())) &&
        SaveFile(folder + "/PAINT.POD", BuildPod(Paint())) &&
        SaveFile(folder + "/NOTES.TXT", "Not an archive: Darvex does not list this file.\r\n");
    if (!ok) {
        std::fprintf(stderr, "make_sample: cannot write into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
