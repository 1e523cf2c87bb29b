// Which view an entry opens in, chosen from its bytes, with the size line and the notice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "preview/PictureFormat.h"
#include "preview/Preview.h"
#include "tests/support/MediaWriter.h"

namespace {

// An entry of `size` bytes that starts with `head` and holds zeros after it, read without
// ever holding it whole; it counts the bytes read.
class SparseEntry : public ByteSource {
public:
    // Lets a test pose as an entry of a gigabyte while only `head` takes memory.
    SparseEntry(std::string head, int64_t size) : head_(std::move(head)), size_(size) {}
    int64_t Size() const override { return size_; }
    // A range that runs past the end is refused whole, never shortened, and a refused read adds
    // nothing to the count.
    bool ReadAt(int64_t offset, void* buffer, size_t size) override {
        // Comparing with what is left, `size_ - offset`, keeps the sum of offset and size from
        // overflowing.
        if (offset < 0 || offset > size_ || int64_t(size) > size_ - offset) return false;
        bytesRead += int64_t(size);
        std::memset(buffer, 0, size);
        // The buffer is already zeroed, so only the part that overlaps the head is copied: with a
        // head of 10 bytes, a read at offset 8 copies 2 and leaves the rest zero.
        if (offset < int64_t(head_.size()))
            std::memcpy(buffer, head_.data() + offset,
                        std::min(size, head_.size() - size_t(offset)));
        return true;
    }
    // A running total: a range read twice counts twice, so the limits checked below also catch
    // repeated reads.
    int64_t bytesRead = 0;

private:
    std::string head_;
    int64_t size_;
};

// The source is gone when this returns, and often the string too, so a Preview has to own
// everything the tests look at afterwards.
Preview Of(const std::string& bytes, const std::string& name) {
    MemorySource source(bytes.data(), bytes.size());
    return MakePreview(source, name);
}

TEST(PreviewTest, EachEntryOpensInTheViewItsBytesCallFor) {
    const ArgbPicture p = TestPicture(4, 3, 100);
    // The plain TGA has no footer, so the same bytes open as a picture under .TGA and as bytes
    // under .BIN. The one with a footer has 40 * 40 * 3 = 4800 bytes of pixels, which puts its
    // signature beyond the first 4096 bytes.
    const std::string pcx = PcxFile(p, 8, 1), tga = TgaFile(p, 24, true);
    // Its footer: no extension or developer area, then the signature.
    const std::string tga2 = TgaFile(TestPicture(40, 40, 100), 24, false) + std::string(8, '\0') +
                             "TRUEVISION-XFILE." + std::string(1, '\0');
    // 2205 samples at 11025 a second make the 0.2 s in the size line.
    const std::string wav = WavFile(1, 11025, 8, 2205);
    // The length is given because the zero in the middle would otherwise end the string after two
    // bytes.
    const std::string binary = std::string("\x01\x02\x00\x03", 4);
    const struct {
        const char* what;
        std::string bytes;
        std::string name;
        PreviewKind kind;
        // Filled in as far as the header could be read, even when the view falls back to bytes: a
        // PCX cut at 140 bytes still gives its size, one cut at 60 only its format.
        std::string sizeLine;
        std::string notice;
    } cases[] = {
        {"text", "[Truck]\nName=Ram\r\nSpeed=9", "TRUCK.INI", PreviewKind::Text,
         "3 lines, 25 bytes, text", ""},
        {"text that starts like a BMP", "BMX racing\n", "NOTES", PreviewKind::Text,
         "1 line, 11 bytes, text", ""},
        {"text named like a picture", "just words", "SKY.TGA", PreviewKind::Text,
         "1 line, 10 bytes, text", ""},
        {"PCX named otherwise", pcx, "SELECT.BIN", PreviewKind::Picture, "4 \xD7 3, 8-bit, PCX",
         ""},
        {"TGA named so", tga, "ART\\SKY.TGA", PreviewKind::Picture, "4 \xD7 3, 24-bit, TGA", ""},
        {"TGA named otherwise", tga, "ART\\SKY.BIN", PreviewKind::Bytes,
         std::to_string(tga.size()) + " bytes", ""},
        {"TGA 2.0 of more than the start read named otherwise", tga2, "ART\\SKY.BIN",
         PreviewKind::Picture, "40 \xD7 40, 24-bit, TGA", ""},
        {"PCX cut short", pcx.substr(0, 140), "A.PCX", PreviewKind::Bytes, "4 \xD7 3, 8-bit, PCX",
         kCannotShowPicture},
        {"PCX with a header that cannot be", pcx.substr(0, 60), "A.PCX", PreviewKind::Bytes, "PCX",
         kCannotShowPicture},
        {"PNG with only its signature", PngFile(p).substr(0, 8), "A.PNG", PreviewKind::Bytes, "PNG",
         kCannotShowPicture},
        {"PCX of 9000 x 9000",
         [&] {
             // Only the header changes and the pixel data stays that of 4 x 3, so the notice shows
             // that the size is judged before the missing data is.
             std::string big = pcx;
             big.replace(8, 4, "\x27\x23\x27\x23");  // 8999, 8999
             big.replace(66, 2, "\x28\x23");         // 9000 bytes a line
             return big;
         }(),
         "A.PCX", PreviewKind::Bytes, "9000 \xD7 9000, 8-bit, PCX", kTooLargeToPreview},
        {"WAV", wav, "SOUND\\HORN.WAV", PreviewKind::Sound, "11025 Hz, 8-bit, mono, 0.2 s, WAV",
         ""},
        {"WAV that is not PCM", [&] { return std::string(wav).replace(20, 2, "\x11\x00", 2); }(),
         "A.WAV", PreviewKind::Bytes, "11025 Hz, mono, WAV",
         std::string(kCannotPlaySound) + ": it is not PCM"},
        {"WAV without its data", wav.substr(0, 40), "A.WAV", PreviewKind::Bytes, "WAV",
         kCannotPlaySound},
        {"binary", binary, "A.BIN", PreviewKind::Bytes, "4 bytes", ""},
        {"one byte", std::string(1, '\0'), "A.BIN", PreviewKind::Bytes, "1 byte", ""},
        {"empty", "", "A.TXT", PreviewKind::Bytes, "0 bytes", ""},
    };
    for (const auto& c : cases) {
        const Preview preview = Of(c.bytes, c.name);
        // As int, a mismatch is printed as two plain numbers.
        EXPECT_EQ(int(preview.kind), int(c.kind)) << c.what;
        EXPECT_EQ(preview.sizeLine, c.sizeLine) << c.what;
        EXPECT_EQ(preview.notice, c.notice) << c.what;
        // Checks both ways at once: a picture preview has pixels, and no other kind has them. The
        // next line does the same for the bytes of a sound.
        EXPECT_EQ(preview.picture.rgba.empty(), c.kind != PreviewKind::Picture) << c.what;
        EXPECT_EQ(preview.bytes.empty(), c.kind != PreviewKind::Sound) << c.what;
    }
}

TEST(PreviewTest, WhatEachViewHoldsIsTheEntrysContent) {
    // One line end of each kind. The last one closes the third line without starting a fourth, and
    // the longest line, "three", is counted without its CR LF.
    const Preview text = Of("one\ntwo\rthree\r\n", "A.TXT");
    EXPECT_EQ(text.text, "one\r\ntwo\r\nthree\r\n");
    EXPECT_EQ(text.lines, 3u);
    EXPECT_EQ(text.longestLine, 5u);
    EXPECT_EQ(Of("ab\r\n" + std::string(2000, 'x'), "A.TXT").longestLine, 2000u);

    const ArgbPicture p = TestPicture(5, 2, 7);
    const Preview shown = Of(PcxFile(p, 8, 1), "A.PCX");
    ASSERT_EQ(shown.picture.width, 5);
    ASSERT_EQ(shown.picture.rgba.size(), 5u * 2 * 4);
    const uint32_t last = p.At(4, 1);
    // Pixel 9 is row 1 * 5 + column 4, at 4 bytes a pixel. At() has red in bits 16 to 23, while
    // the preview stores red first and alpha last.
    EXPECT_EQ(shown.picture.rgba[9 * 4], (last >> 16) & 0xFF);
    EXPECT_EQ(shown.picture.rgba[9 * 4 + 3], 255);

    const std::string wav = WavFile(2, 8000, 16, 50);
    const Preview sound = Of(wav, "A.WAV");
    ASSERT_EQ(sound.kind, PreviewKind::Sound);
    // `dataOffset` counts from the start of `sound.bytes`, so the header has to stay in front of
    // the samples there.
    EXPECT_EQ(
        std::string(sound.bytes.begin() + long(sound.sound.dataOffset),
                    sound.bytes.begin() + long(sound.sound.dataOffset + sound.sound.dataSize)),
        wav.substr(44));
}

TEST(PreviewTest, ALargeEntryIsNotReadWholeToChooseItsView) {
    const int64_t gib = int64_t(1) << 30;
    SparseEntry zeros("", gib);
    const Preview bytes = MakePreview(zeros, "BIG.BIN");
    EXPECT_EQ(bytes.kind, PreviewKind::Bytes);
    EXPECT_EQ(bytes.sizeLine, "1073741824 bytes");
    EXPECT_LE(zeros.bytesRead, 4096 + int64_t(kTgaFooterSize));  // the start, and a footer

    // A picture or text larger than what is read whole: its size, and the bytes view.
    SparseEntry picture(PcxFile(TestPicture(4, 4), 8, 3), kMaxWholeEntryBytes + 1);
    // One byte over the limit. The size line still comes out, because the header lies in the first
    // 4096 bytes, and the bound below leaves no room for a footer read.
    const Preview large = MakePreview(picture, "HUGE.PCX");
    EXPECT_EQ(large.sizeLine, "4 \xD7 4, 24-bit, PCX");
    EXPECT_EQ(large.notice, kTooLargeToPreview);
    EXPECT_LE(picture.bytesRead, 4096);

    // The head fills more than the first 4096 bytes, so the start looks like text and only the
    // size rules it out.
    SparseEntry text(std::string(8192, 'x'), kMaxTextBytes + 1);
    const Preview notText = MakePreview(text, "LONG.TXT");
    EXPECT_EQ(notText.kind, PreviewKind::Bytes);
    EXPECT_EQ(notText.notice, kTooLargeToPreview);
    EXPECT_LE(text.bytesRead, 4096 + int64_t(kTgaFooterSize));
    // The limit itself is still allowed. The head covers the whole entry here, since a single zero
    // would make it something other than text.
    SparseEntry justText(std::string(size_t(kMaxTextBytes), 'x'), kMaxTextBytes);
    EXPECT_EQ(MakePreview(justText, "LONG.TXT").kind, PreviewKind::Text);
}

TEST(PreviewTest, APictureBeyondTheRoomTheOtherViewersLeaveSaysSo) {
    const std::string pcx = PcxFile(TestPicture(40, 30, 100), 8, 1);
    std::string huge = pcx;
    huge.replace(8, 4, "\x27\x23\x27\x23");  // 9000 x 9000
    huge.replace(66, 2, "\x28\x23");
    const struct {
        // Has to stay a reference: the size line check below tells the files apart by address, and
        // a copy would match neither.
        const std::string& file;
        // Bytes left for decoded pixels at 4 each: 40 * 30 * 4 = 4800 just fits, 4799 does not.
        uint64_t room;
        PreviewKind kind;
        std::string notice;
    } cases[] = {
        {pcx, 40 * 30 * 4, PreviewKind::Picture, ""},
        {pcx, 40 * 30 * 4 - 1, PreviewKind::Bytes, kNoRoomForPicture},
        {pcx, 0, PreviewKind::Bytes, kNoRoomForPicture},
        {huge, kMaxPictureBytes, PreviewKind::Bytes, kTooLargeToPreview},  // for any viewer
        {huge, 0, PreviewKind::Bytes, kTooLargeToPreview},
    };
    // With no room at all the huge picture still reports its own size, so that limit comes before
    // the room left.
    for (const auto& c : cases) {
        MemorySource source(c.file.data(), c.file.size());
        const Preview p = MakePreview(source, "A.PCX", nullptr, c.room);
        EXPECT_EQ(p.kind, c.kind) << c.room;
        EXPECT_EQ(p.notice, c.notice) << c.room;
        EXPECT_EQ(p.picture.rgba.size(), c.kind == PreviewKind::Picture ? 40u * 30 * 4 : 0)
            << c.room;
        EXPECT_EQ(p.sizeLine,
                  &c.file == &pcx ? "40 \xD7 30, 8-bit, PCX" : "9000 \xD7 9000, 8-bit, PCX");
    }
}

}  // namespace
