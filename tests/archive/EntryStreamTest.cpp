// The entry stream and the marks of a name table, against the directory reader on the same
// bytes: names of every length, across the stream's pieces, cut or not; streams started at the
// marks; and a name table cut short.
#include <gtest/gtest.h>

#include "archive/DirectoryReader.h"
#include "archive/EntryStream.h"
#include "archive/Pod2Format.h"
#include "tests/support/PodWriter.h"
#include "tests/support/Unpacked.h"

namespace {

struct Streamed {
    std::vector<int32_t> sizes, offsets;
    std::vector<std::string> names;
    std::vector<int64_t> runs;
};

// Names of 0 to 99 bytes and a few longer than a piece of the stream, so that names start and
// end at every place in a piece and some run over several pieces.
PodRecipe Mixed(int count) {
    PodRecipe recipe;
    uint32_t state = 12345;
    for (int i = 0; i < count; ++i) {
        state = state * 1103515245u + 12345u;
        size_t length = (state >> 16) % 100;
        if (i % 997 == 5) length = 70000 + size_t(i);
        std::string name(length, char('A' + i % 26));
        if (length > 3) name.replace(0, 3, std::to_string(i % 1000));
        recipe.entries.push_back({name, std::string(size_t(i % 7), 'x')});
    }
    return recipe;
}

Streamed StreamOf(ByteSource& source, int32_t first, int32_t last, int64_t nameAt, int64_t nameEnd,
                  bool& failed) {
    Streamed s;
    EntryStream stream(source, first, last, nameAt, nameEnd, true);
    StreamedEntry e;
    while (stream.Next(e)) {
        s.sizes.push_back(e.size);
        s.offsets.push_back(e.offset);
        s.names.emplace_back(e.name);
        s.runs.push_back(e.run);
    }
    failed = stream.Failed();
    return s;
}

TEST(EntryStreamTest, GivesWhatTheDirectoryReaderReadsWhereverAPieceEnds) {
    const PodRecipe recipe = Mixed(6000);
    const std::string bytes = BuildPod(recipe);
    MemorySource source(bytes.data(), bytes.size());
    const DirectoryRead read = ReadDirectory(source);
    ASSERT_EQ(read.result, DirectoryResult::Loaded);
    const int32_t count = read.directory.TotalFiles;

    bool failed = true;
    EntryStream whole(source, count, true);
    StreamedEntry e;
    for (int32_t i = 0; i < count; ++i) {
        ASSERT_TRUE(whole.Next(e)) << i;
        EXPECT_EQ(e.size, read.directory.FileSize[size_t(i)]) << i;
        EXPECT_EQ(e.offset, read.directory.FileOffset[size_t(i)]) << i;
        EXPECT_EQ(e.name, read.directory.FileName[size_t(i)]) << i;
        EXPECT_EQ(e.run, int64_t(recipe.entries[size_t(i)].name.size())) << i;
    }
    EXPECT_FALSE(whole.Next(e));
    EXPECT_FALSE(whole.Failed());
    EXPECT_EQ(whole.NamesEnd(), DataOffset(recipe, 1));

    // Streams started at each mark give the same entries, part by part.
    for (int32_t every : {1, 7, 1000, 6000, 100000}) {
        std::vector<int64_t> marks;
        int64_t tableEnd = 0;
        ASSERT_TRUE(MarkNames(source, count, every, marks, tableEnd)) << every;
        EXPECT_EQ(tableEnd, DataOffset(recipe, 1)) << every;
        ASSERT_EQ(marks.size(), size_t((count + every - 1) / every)) << every;
        std::vector<std::string> names;
        std::vector<int32_t> sizes;
        for (size_t m = 0; m < marks.size(); ++m) {
            const int32_t first = int32_t(m) * every;
            const int32_t last = std::min(count, first + every);
            const int64_t end = m + 1 < marks.size() ? marks[m + 1] : tableEnd;
            const Streamed part = StreamOf(source, first, last, marks[m], end, failed);
            ASSERT_FALSE(failed) << every << " " << m;
            ASSERT_EQ(part.names.size(), size_t(last - first)) << every << " " << m;
            names.insert(names.end(), part.names.begin(), part.names.end());
            sizes.insert(sizes.end(), part.sizes.begin(), part.sizes.end());
        }
        EXPECT_EQ(names, Unpacked(read.directory.FileName)) << every;
        EXPECT_EQ(sizes, read.directory.FileSize) << every;
    }
}

TEST(EntryStreamTest, ANameTableCutShortIsFoundByTheMarksAndTheStream) {
    const PodRecipe recipe = Mixed(300);
    const std::string whole = BuildPod(recipe);
    for (int64_t cutAt : {DataOffset(recipe, 1) - 1, DataOffset(recipe, 1) - 2000,
                          pod2::NameTableOffset(300) + 1}) {
        const std::string bytes = whole.substr(0, size_t(cutAt));
        MemorySource source(bytes.data(), bytes.size());
        std::vector<int64_t> marks;
        int64_t tableEnd = 0;
        EXPECT_FALSE(MarkNames(source, 300, 10, marks, tableEnd)) << cutAt;
        bool failed = false;
        const Streamed s = StreamOf(source, 0, 300, pod2::NameTableOffset(300), -1, failed);
        EXPECT_TRUE(failed) << cutAt;
        EXPECT_LT(s.names.size(), size_t(300)) << cutAt;
    }
    // The header alone is read and checked as the directory reader checks it.
    MemorySource source(whole.data(), whole.size());
    const DirectoryRead header = ReadDirectoryHeader(source);
    EXPECT_EQ(header.result, DirectoryResult::Loaded);
    EXPECT_EQ(header.directory.TotalFiles, 300);
    EXPECT_TRUE(header.directory.FileName.empty());
    std::string tooMany = whole;
    PatchInt32(tooMany, CountPos(), int32_t(whole.size()));
    MemorySource large(tooMany.data(), tooMany.size());
    EXPECT_EQ(ReadDirectoryHeader(large).fault, DirectoryFault::CountTooLarge);
}

}  // namespace
