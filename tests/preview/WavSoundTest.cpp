// WAV files: the samples of PCM found among other chunks, cut and damaged files, the
// description in the size line.
#include <gtest/gtest.h>

#include <string>

#include "preview/WavSound.h"
#include "tests/support/MediaWriter.h"
#include "tests/support/PodWriter.h"

namespace {

// Offsets in `sound` count from the start of `file`, so a test can cut the samples out of the same
// string.
WavResult Parse(const std::string& file, WavSound& sound) {
    return ParseWav(reinterpret_cast<const unsigned char*>(file.data()), file.size(), sound);
}

// The stored size leaves out the padding byte: "odd" is stored as 3 but takes 4, and without the
// padding the next chunk would start one byte off.
std::string Chunk(const std::string& id, const std::string& data) {
    std::string out = id;
    std::string size(4, '\0');
    PatchInt32(size, 0, int32_t(data.size()));
    out += size + data;
    if (data.size() % 2) out += '\0';
    return out;
}

TEST(WavSoundTest, PcmSamplesAreFoundWhereverTheirChunkLies) {
    const std::string plain = WavFile(2, 22050, 16, 33075);  // 1.5 s
    WavSound sound;
    ASSERT_EQ(Parse(plain, sound), WavResult::Pcm);
    EXPECT_EQ(sound.format.channels, 2);
    EXPECT_EQ(sound.format.samplesPerSecond, 22050u);
    EXPECT_EQ(sound.format.bitsPerSample, 16);
    // 12 bytes of RIFF header, 8 + 16 for the format chunk and 8 for the head of the data chunk.
    EXPECT_EQ(sound.dataOffset, 44u);
    // A block is 2 channels of 2 bytes, and 33075 of them at 22050 a second last 1.5 s.
    EXPECT_EQ(sound.dataSize, 33075u * 4);
    EXPECT_FALSE(sound.cut);
    EXPECT_EQ(DescribeSound(sound, WavResult::Pcm), "22050 Hz, 16-bit, stereo, 1.5 s, WAV");

    // A list chunk of odd size before the format, another between format and data.
    const std::string format = plain.substr(20, 16), samples = plain.substr(44);
    std::string body = "WAVE" + Chunk("LIST", "INFOname") + Chunk("junk", "odd") +
                       Chunk("fmt ", format) + Chunk("fact", "1234") + Chunk("data", samples);
    // The RIFF size is left at zero, so the parser has to find the chunks without relying on it.
    const std::string withOthers = "RIFF" + std::string(4, '\0') + body;
    ASSERT_EQ(Parse(withOthers, sound), WavResult::Pcm);
    // With the other chunks in front, the samples start at 84 instead of 44.
    EXPECT_EQ(withOthers.substr(sound.dataOffset, sound.dataSize), samples);

    // The division gives 2756 samples, just under a quarter of a second, shown as 0.2 s.
    const std::string mono8 = WavFile(1, 11025, 8, 11025 / 4);
    ASSERT_EQ(Parse(mono8, sound), WavResult::Pcm);
    EXPECT_EQ(DescribeSound(sound, WavResult::Pcm), "11025 Hz, 8-bit, mono, 0.2 s, WAV");
}

TEST(WavSoundTest, ACutDataChunkPlaysWhatIsThereInWholeBlocks) {
    const std::string file = WavFile(2, 8000, 16, 100);
    WavSound sound;
    // Losing the end of the samples still leaves playable PCM, not a damaged file, though the
    // header goes on promising 400 bytes.
    ASSERT_EQ(Parse(file.substr(0, file.size() - 7), sound), WavResult::Pcm);
    EXPECT_TRUE(sound.cut);
    EXPECT_EQ(sound.dataSize, 400u - 8);  // 393 bytes there, 98 blocks of 4
}

TEST(WavSoundTest, CompressedAndDamagedFilesAreToldApart) {
    const std::string pcm = WavFile(1, 8000, 16, 10);
    // Overwrites bytes in a copy without changing its length, so the offsets of the other fields
    // hold. Values with a zero byte need their length given, or they would be cut short.
    auto patched = [&](size_t at, std::string bytes) {
        std::string f = pcm;
        f.replace(at, bytes.size(), bytes);
        return f;
    };
    const struct {
        const char* what;
        std::string file;
        WavResult result;
    } cases[] = {
        {"ADPCM", patched(20, std::string("\x02\x00", 2)), WavResult::NotPcm},
        {"12 bits a sample", patched(34, std::string("\x0C\x00", 2)), WavResult::NotPcm},
        {"a block that does not fit the channels", patched(32, std::string("\x03\x00", 2)),
         WavResult::NotPcm},
        {"no format before the data", patched(12, "junk"), WavResult::Damaged},
        {"no channels", patched(22, std::string("\x00\x00", 2)), WavResult::Damaged},
        {"a format chunk longer than the file", patched(16, std::string("\xFF\xFF\x00\x00", 4)),
         WavResult::Damaged},
        {"no data chunk", pcm.substr(0, 36), WavResult::Damaged},
        {"cut inside the format", pcm.substr(0, 30), WavResult::Damaged},
        {"only the RIFF header", pcm.substr(0, 12), WavResult::Damaged},
        {"not WAVE", patched(8, "AVI "), WavResult::Damaged},
    };
    for (const auto& c : cases) {
        // A new one for each case, so nothing found in an earlier file can carry over.
        WavSound sound;
        EXPECT_EQ(Parse(c.file, sound), c.result) << c.what;
    }
    WavSound sound;
    ASSERT_EQ(Parse(patched(20, std::string("\x02\x00", 2)), sound), WavResult::NotPcm);
    // Rate and channels are known even for a format that cannot be played; bits and duration are
    // left out.
    EXPECT_EQ(DescribeSound(sound, WavResult::NotPcm), "8000 Hz, mono, WAV");
    // The extensible format names PCM in its sub-format.
    std::string extensible =
        pcm.substr(0, 12) +
        Chunk("fmt ", std::string("\xFE\xFF", 2) + pcm.substr(22, 14) + std::string("\x16\x00", 2) +
                          std::string("\x10\x00", 2) + std::string(4, '\0') +
                          std::string("\x01\x00", 2) + std::string(14, '\x07')) +
        Chunk("data", pcm.substr(44));
    // The format tag is 0xFFFE here and the sub-format starts with 1. Its other 14 bytes are mere
    // filler, so those first two decide.
    EXPECT_EQ(Parse(extensible, sound), WavResult::Pcm);
}

}  // namespace
