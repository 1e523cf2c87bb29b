// Writes the fuzzer's starting corpus: small archives made by the project's writer, good ones
// and a few with the damage the loader and extraction have to survive.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/ArchiveRecipes.h"

namespace {

// Each pair is a file name and the file's whole bytes. Damaged seeds start from a well-formed
// archive and have one thing spoiled, so a reader gets as far as that spot before it meets the
// damage.
std::vector<std::pair<std::string, std::string>> Seeds() {
    std::vector<std::pair<std::string, std::string>> seeds;
    seeds.emplace_back("cars.pod", BuildPod(ThreeCars()));

    PodRecipe empty;
    seeds.emplace_back("empty.pod", BuildPod(empty));

    PodRecipe flat;
    // Entry i holds i * 3 copies of one letter: F0.DAT is empty and F7.DAT is 21 times 'h'.
    for (int i = 0; i < 8; ++i)
        flat.entries.push_back(
            {"F" + std::to_string(i) + ".DAT", std::string(size_t(i * 3), char('a' + i))});
    seeds.emplace_back("flat.pod", BuildPod(flat));

    PodRecipe cut;
    // The 29 letters and "\.." make 32 characters, so a name cut at that length ends in a step to
    // the parent folder.
    cut.entries = {{std::string(29, 'A') + "\\..\\ESCAPE.TXT", "cut to a hostile name"},
                   {"ART\\" + std::string(40, 'L') + ".BMP", "long"}};
    seeds.emplace_back("longnames.pod", BuildPod(cut));

    PodRecipe hostile;
    hostile.entries = {{"..\\UP.TXT", "up"},    {"A/../../B.TXT", "slash"},
                       {"\\ROOT.TXT", "root"},  {"C:\\DRIVE.TXT", "drive"},
                       {"CON", "device"},       {"SUB\\NUL.TXT", "device"},
                       {"OK\\SAFE.TXT", "safe"}};
    seeds.emplace_back("hostile.pod", BuildPod(hostile));

    std::string beyond = BuildPod(ThreeCars());
    // With the largest signed 32-bit size, adding any offset above 0 in 32 bits overflows; the -1
    // below tries a negative offset.
    PatchInt32(beyond, SizeFieldPos(1), 0x7FFFFFFF);
    PatchInt32(beyond, OffsetFieldPos(2), -1);
    seeds.emplace_back("ranges.pod", beyond);

    std::string count = BuildPod(ThreeCars());
    PatchInt32(count, CountPos(), 2000000000);
    seeds.emplace_back("hugecount.pod", count);

    std::string truncated = BuildPod(ThreeCars());
    // The subtraction is unsigned, so the archive must be at least 20 bytes long.
    truncated.resize(truncated.size() - 20);
    seeds.emplace_back("truncated.pod", truncated);

    PodRecipe lower = ThreeCars();
    lower.tag = "pod2";
    seeds.emplace_back("lowertag.pod", BuildPod(lower));
    return seeds;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    for (const auto& [name, bytes] : Seeds()) {
        // The first failed write ends the run with 1, leaving the later seeds unwritten.
        if (!SaveFile(std::string(argv[1]) + "/" + name, bytes)) {
            std::fprintf(stderr, "cannot write %s\n", name.c_str());
            return 1;
        }
    }
    return 0;
}
