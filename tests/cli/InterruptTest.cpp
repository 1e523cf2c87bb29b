// Ctrl+C during extract: the entries being written are finished, no other is started, and no
// partial or temporary file is left.
#include <chrono>
#include <thread>

#include "tests/cli/CliFixture.h"

namespace {

class InterruptTest : public CliTest {};

TEST_F(InterruptTest, CtrlCStopsAfterTheEntriesInFlightAndLeavesOnlyWholeFiles) {
    // Large entries whose bytes are a hole in a sparse archive: long to write, quick to make.
    const int count = 250;
    const int64_t size = int64_t(8) << 20;
    PodRecipe recipe;
    std::set<std::string> names = {"PART/"};
    for (int i = 0; i < count; ++i) {
        const std::string name = "PART\\FILE" + std::to_string(1000 + i) + ".BIN";
        recipe.entries.push_back({name, ""});
        names.insert("PART/FILE" + std::to_string(1000 + i) + ".BIN");
    }
    std::string bytes = BuildPod(recipe);
    const int64_t base = int64_t(bytes.size());
    for (int i = 0; i < count; ++i) {
        PatchInt32(bytes, SizeFieldPos(i + 1), int32_t(size));
        PatchInt32(bytes, OffsetFieldPos(i + 1), int32_t(base + i * size));
    }
    Put("BIG.POD", bytes);
    std::filesystem::resize_file(folder.Child("BIG.POD"), uintmax_t(base + count * size));

    RunningCli cli({"extract", "BIG.POD", "-C", "OUT", "-j", "2"}, folder.Path());
    ASSERT_TRUE(cli.Started());
    // Interrupted as soon as the first file shows, with most of the work still ahead.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    auto started = [&] {
        std::error_code ec;
        return std::filesystem::is_directory(folder.Child("OUT/PART"), ec) &&
               !std::filesystem::is_empty(folder.Child("OUT/PART"), ec);
    };
    while (std::chrono::steady_clock::now() < deadline && !started())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    cli.Interrupt();
    const CliResult r = cli.Wait();

    EXPECT_EQ(r.status, 130) << "the program's own status, not the signal's: " << r.err;
    EXPECT_NE(r.err.find("darvex-cli: interrupted"), std::string::npos) << r.err;
    const std::set<std::string> left = Tree(folder.Child("OUT"));
    EXPECT_LT(left.size(), names.size() / 2) << "most entries are never started";
    for (const std::string& file : left) {
        EXPECT_EQ(names.count(file), 1u) << file << " is not an entry";
        if (file.back() != '/') {
            EXPECT_EQ(int64_t(std::filesystem::file_size(folder.Child("OUT/" + file))), size)
                << file;
        }
    }
}

}  // namespace
