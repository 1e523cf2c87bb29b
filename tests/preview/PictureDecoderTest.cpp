// The picture decoders on a table of pictures made in code: every kind of BMP, TGA and PCX
// gives its pixels and its size line's facts, PNG, JPEG and GIF their facts and the system
// decoder's pixels, and damaged or lying files give Damaged or TooLarge, reading nothing outside
// their bytes (the sanitizer run and the fuzz target watch that).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "preview/PictureDecoder.h"
#include "preview/PictureFormat.h"
#include "tests/support/MediaWriter.h"

namespace {

const unsigned char* Data(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

struct Decoded {
    PictureFormat format = PictureFormat::None;
    bool headerRead = false;
    PictureInfo info;
    DecodeResult result = DecodeResult::Damaged;
    Picture picture;
};

Decoded Decode(const std::string& file, const std::string& name,
               uint64_t maxBytes = kMaxPictureBytes, SystemDecoder system = nullptr) {
    Decoded d;
    d.format = DetectPictureFormat(Data(file), file.size(), name);
    d.headerRead = ReadPictureInfo(Data(file), file.size(), d.format, d.info);
    if (d.headerRead)
        d.result = DecodePicture(Data(file), file.size(), d.info, d.picture, system, maxBytes);
    return d;
}

// Whether every pixel is the picture's, each channel within `tolerance`; transparent pixels
// need only be transparent.
::testing::AssertionResult SamePixels(const Picture& decoded, const ArgbPicture& picture,
                                      int tolerance, bool alpha) {
    if (decoded.width != picture.width || decoded.height != picture.height)
        return ::testing::AssertionFailure()
               << decoded.width << " x " << decoded.height << " instead of " << picture.width
               << " x " << picture.height;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const uint32_t want = picture.At(x, y);
            const unsigned char* got =
                &decoded.rgba[(size_t(y) * size_t(decoded.width) + size_t(x)) * 4];
            const int wantAlpha = alpha ? int(want >> 24) : 255;
            const int channels[] = {int(want >> 16 & 0xFF), int(want >> 8 & 0xFF),
                                    int(want & 0xFF)};
            bool same = got[3] == wantAlpha;
            for (int c = 0; c < 3 && same && wantAlpha != 0; ++c)
                same = std::abs(got[c] - channels[c]) <= tolerance;
            if (!same)
                return ::testing::AssertionFailure()
                       << "pixel " << x << ", " << y << " is " << int(got[0]) << " " << int(got[1])
                       << " " << int(got[2]) << " " << int(got[3]) << ", not " << std::hex << want;
        }
    return ::testing::AssertionSuccess();
}

struct Valid {
    const char* what;
    std::string name;
    std::function<std::string(const ArgbPicture&)> make;
    ArgbPicture picture;
    PictureFormat format;
    int bits;
    int tolerance = 0;  // for the colours a format rounds
    bool alpha = false;
    size_t looseEnd = 0;  // bytes at the end that no decoder needs: padding, a trailer
};

std::vector<Valid> ValidPictures() {
    const ArgbPicture p16 = TestPicture(13, 7, 16), p256 = TestPicture(21, 9, 200, 3);
    const ArgbPicture mono = TestPicture(19, 5, 2, 4), p4 = TestPicture(9, 6, 4, 5);
    const ArgbPicture clear = TransparentPicture(11, 6);
    // Colours of 5 bits a channel, as 16-bit pictures hold them, and greys.
    ArgbPicture p5 = TestPicture(10, 6, 16, 6), grey = TestPicture(12, 5, 30, 7);
    for (uint32_t& c : p5.pixels) c = 0xFF000000u | (c & 0xF8F8F8u) | (c & 0xE0E0E0u) >> 5;
    for (uint32_t& c : grey.pixels) c = 0xFF000000u | ((c >> 8) & 0xFF) * 0x010101u;
    return {
        {"BMP, 1 bit", "A.BMP", [](const ArgbPicture& p) { return BmpFile(p, 1); }, mono,
         PictureFormat::Bmp, 1, 0, false, 1},  // rows of 3 bytes padded to 4
        {"BMP, 4 bits", "A.BMP", [](const ArgbPicture& p) { return BmpFile(p, 4); }, p16,
         PictureFormat::Bmp, 4, 0, false, 1},  // rows of 7 bytes padded to 8
        {"BMP, 8 bits", "A.BMP", [](const ArgbPicture& p) { return BmpFile(p, 8); }, p256,
         PictureFormat::Bmp, 8, 0, false, 3},  // rows of 21 bytes padded to 24
        {"BMP, 16 bits", "A.BMP", [](const ArgbPicture& p) { return BmpFile(p, 16); }, p5,
         PictureFormat::Bmp, 16, 1},  // 5 bits scaled to 8 may round either way
        {"BMP, 24 bits", "A.BMP", [](const ArgbPicture& p) { return BmpFile(p, 24); }, p16,
         PictureFormat::Bmp, 24, 0, false, 1},  // rows of 39 bytes padded to 40
        {"BMP, 24 bits, top-down", "A.BMP",
         [](const ArgbPicture& p) { return BmpFile(p, 24, true); }, p16, PictureFormat::Bmp, 24, 0,
         false, 1},
        {"BMP, 32 bits with alpha", "A.BMP", [](const ArgbPicture& p) { return BmpFile(p, 32); },
         clear, PictureFormat::Bmp, 32, 0, true},
        {"BMP, 32 bits without alpha", "A.BMP",
         [](const ArgbPicture& p) {
             std::string f = BmpFile(p, 32);
             for (size_t i = 54 + 3; i < f.size(); i += 4) f[i] = 0;  // every fourth byte 0
             return f;
         },
         p16, PictureFormat::Bmp, 32},
        {"TGA, 24 bits", "A.TGA", [](const ArgbPicture& p) { return TgaFile(p, 24, false); }, p16,
         PictureFormat::Tga, 24},
        {"TGA, 24 bits, bottom-up", "a.tga",
         [](const ArgbPicture& p) { return TgaFile(p, 24, false, false); }, p16, PictureFormat::Tga,
         24},
        {"TGA, 24 bits, run-length", "A.TGA",
         [](const ArgbPicture& p) { return TgaFile(p, 24, true); }, p16, PictureFormat::Tga, 24},
        {"TGA, 32 bits, run-length, bottom-up", "A.Tga",
         [](const ArgbPicture& p) { return TgaFile(p, 32, true, false); }, clear,
         PictureFormat::Tga, 32, 0, true},
        {"TGA, 16 bits", "A.TGA", [](const ArgbPicture& p) { return TgaFile(p, 16, true); }, p5,
         PictureFormat::Tga, 16, 1},
        {"TGA, grey, run-length", "A.TGA",
         [](const ArgbPicture& p) { return TgaFile(p, 8, true, true, true); }, grey,
         PictureFormat::Tga, 8},
        {"TGA, colour-mapped, run-length", "A.TGA",
         [](const ArgbPicture& p) { return TgaFile(p, 8, true); }, p256, PictureFormat::Tga, 8},
        {"PCX, 8 bits", "A.PCX", [](const ArgbPicture& p) { return PcxFile(p, 8, 1); }, p256,
         PictureFormat::Pcx, 8},
        {"PCX, 24 bits in 3 planes", "A.PCX", [](const ArgbPicture& p) { return PcxFile(p, 8, 3); },
         p16, PictureFormat::Pcx, 24},
        {"PCX, 32 bits in 4 planes", "A.PCX", [](const ArgbPicture& p) { return PcxFile(p, 8, 4); },
         clear, PictureFormat::Pcx, 32, 0, true},
        {"PCX, 4 bits", "A.PCX", [](const ArgbPicture& p) { return PcxFile(p, 4, 1); }, p16,
         PictureFormat::Pcx, 4},
        {"PCX, 16 colours in 4 planes", "A.PCX",
         [](const ArgbPicture& p) { return PcxFile(p, 1, 4); }, p16, PictureFormat::Pcx, 4},
        {"PCX, 2 bits", "A.PCX", [](const ArgbPicture& p) { return PcxFile(p, 2, 1); }, p4,
         PictureFormat::Pcx, 2},
        {"PCX, black and white", "A.PCX", [](const ArgbPicture& p) { return PcxFile(p, 1, 1); },
         mono, PictureFormat::Pcx, 1},
    };
}

TEST(PictureDecoderTest, EveryKindOfPictureGivesItsPixelsAndItsHeadersFacts) {
    for (Valid& v : ValidPictures()) {
        if (std::string(v.what) == "PCX, black and white" || std::string(v.what) == "BMP, 1 bit") {
            // Black and white pixels: the PCX can only hold those; the BMP's palette is the
            // picture's two colours, which the test makes black and white alike.
            for (uint32_t& c : v.picture.pixels) c = (c & 1) ? 0xFFFFFFFF : 0xFF000000;
        }
        const std::string file = v.make(v.picture);
        const Decoded d = Decode(file, v.name);
        EXPECT_EQ(d.format, v.format) << v.what;
        ASSERT_TRUE(d.headerRead) << v.what;
        EXPECT_EQ(d.info.width, v.picture.width) << v.what;
        EXPECT_EQ(d.info.height, v.picture.height) << v.what;
        EXPECT_EQ(d.info.bitsPerPixel, v.bits) << v.what;
        ASSERT_EQ(d.result, DecodeResult::Decoded) << v.what;
        EXPECT_TRUE(SamePixels(d.picture, v.picture, v.tolerance, v.alpha)) << v.what;
    }
}

TEST(PictureDecoderTest, EveryPictureCutShortIsDamagedAndNeverReadPastItsEnd) {
    for (const Valid& v : ValidPictures()) {
        const std::string file = v.make(v.picture);
        // Every length up to the whole file but the last byte: each piece is copied alone, so
        // a read past its end lands outside what was allocated.
        for (size_t length = 0; length < file.size(); ++length) {
            const std::string cut = file.substr(0, length);
            const Decoded d = Decode(cut, v.name);
            if (!d.headerRead) continue;
            if (length + v.looseEnd >= file.size()) continue;
            EXPECT_NE(d.result, DecodeResult::Decoded) << v.what << " cut to " << length;
        }
    }
}

// --- PNG, JPEG and GIF: the system decodes them

// A stand-in for the system's decoder: it says it makes a picture of the size it is told,
// and makes its pixels only within the limit, as it is to.
int gSystemWidth = 0, gSystemHeight = 0, gSystemAsked = 0;
DecodeResult FakeSystem(const unsigned char*, size_t, uint64_t maxBytes, Picture& out) {
    ++gSystemAsked;
    out.width = gSystemWidth;
    out.height = gSystemHeight;
    const uint64_t bytes = uint64_t(gSystemWidth) * uint64_t(gSystemHeight) * 4;
    if (bytes > maxBytes) return DecodeResult::TooLarge;
    out.rgba.assign(size_t(bytes), 7);
    return DecodeResult::Decoded;
}
// One that makes pixels it should not: `gCarelessExtra` bytes more than its size, and past the
// limit too.
size_t gCarelessExtra = 0;
DecodeResult CarelessSystem(const unsigned char*, size_t, uint64_t, Picture& out) {
    out.width = gSystemWidth;
    out.height = gSystemHeight;
    out.rgba.assign(size_t(gSystemWidth) * size_t(gSystemHeight) * 4 + gCarelessExtra, 7);
    return DecodeResult::Decoded;
}

TEST(PictureDecoderTest, PngJpegAndGifGiveTheirHeadersFactsAndTheSystemsPixels) {
    const ArgbPicture p = TestPicture(14, 9, 16), clear = TransparentPicture(5, 3);
    const struct {
        std::string file;
        PictureFormat format;
        int width, height, bits;
    } cases[] = {
        {PngFile(clear), PictureFormat::Png, 5, 3, 32},
        {JpegFile(p), PictureFormat::Jpeg, 14, 9, 24},
        {GifFile(p), PictureFormat::Gif, 14, 9, 8},
    };
    for (const auto& c : cases) {
        const char* name = FormatName(c.format);
        Decoded d = Decode(c.file, "X.BIN");
        EXPECT_EQ(d.format, c.format) << name;
        ASSERT_TRUE(d.headerRead) << name;
        EXPECT_EQ(d.info.width, c.width) << name;
        EXPECT_EQ(d.info.height, c.height) << name;
        EXPECT_EQ(d.info.bitsPerPixel, c.bits) << name;
        EXPECT_EQ(d.result, DecodeResult::Damaged) << name << " without a system decoder";

        gSystemWidth = c.width;
        gSystemHeight = c.height;
        d = Decode(c.file, "X.BIN", kMaxPictureBytes, FakeSystem);
        EXPECT_EQ(d.result, DecodeResult::Decoded) << name;
        EXPECT_EQ(d.picture.rgba.size(), size_t(c.width) * size_t(c.height) * 4) << name;
        // Too large by the header: the system decoder is not asked.
        gSystemAsked = 0;
        d = Decode(c.file, "X.BIN", uint64_t(c.width) * uint64_t(c.height) * 4 - 1, FakeSystem);
        EXPECT_EQ(d.result, DecodeResult::TooLarge) << name;
        EXPECT_EQ(gSystemAsked, 0) << name;
        // A decoder that makes pixels beyond what it says, or beyond the limit: refused.
        gCarelessExtra = 4;
        d = Decode(c.file, "X.BIN", kMaxPictureBytes, CarelessSystem);
        EXPECT_EQ(d.result, DecodeResult::Damaged) << name;
        EXPECT_TRUE(d.picture.rgba.empty()) << name;
        gCarelessExtra = 0;
        gSystemWidth = c.width + 1;
        d = Decode(c.file, "X.BIN", uint64_t(c.width) * uint64_t(c.height) * 4, CarelessSystem);
        EXPECT_EQ(d.result, DecodeResult::TooLarge) << name;
        EXPECT_TRUE(d.picture.rgba.empty()) << name;
    }
}

TEST(PictureDecoderTest, TheSizeTheSystemsDecoderGivesGovernsTheLimitAndTheSizeLine) {
    // The header says 14 x 9; the decoder finds another frame.
    const std::string file = JpegFile(TestPicture(14, 9, 16));
    const uint64_t limit = 64 * 64 * 4;
    const struct {
        int width, height;
        DecodeResult result;
    } cases[] = {
        {64, 64, DecodeResult::Decoded},
        {65, 64, DecodeResult::TooLarge},
        {8192, 8192, DecodeResult::TooLarge},
        {3, 2, DecodeResult::Decoded},
    };
    for (const auto& c : cases) {
        gSystemWidth = c.width;
        gSystemHeight = c.height;
        const Decoded d = Decode(file, "X.BIN", limit, FakeSystem);
        const std::string what = std::to_string(c.width) + " x " + std::to_string(c.height);
        EXPECT_EQ(d.result, c.result) << what;
        EXPECT_EQ(d.info.width, c.width) << what;
        EXPECT_EQ(d.info.height, c.height) << what;
        EXPECT_EQ(d.picture.rgba.size(),
                  c.result == DecodeResult::Decoded ? size_t(c.width) * size_t(c.height) * 4 : 0)
            << what;
    }
}

std::string Bytes(std::initializer_list<unsigned> values) {
    std::string s;
    for (unsigned v : values) s += char(v);
    return s;
}

std::string Patched(std::string file, size_t at, std::initializer_list<unsigned char> bytes) {
    for (unsigned char b : bytes) file[at++] = char(b);
    return file;
}

TEST(PictureDecoderTest, LyingHeadersAreRefusedBeforeAnythingIsSizedFromThem) {
    const ArgbPicture p = TestPicture(8, 4, 16);
    const std::string pcx8 = PcxFile(TestPicture(8, 4, 200), 8, 1), pcx24 = PcxFile(p, 8, 3);
    const std::string bmp = BmpFile(p, 24), tga = TgaFile(p, 24, true), gif = GifFile(p);
    const std::string png = PngFile(p), rawTga = TgaFile(p, 24, false), jpeg = JpegFile(p);
    const struct {
        const char* what;
        std::string file;
        std::string name;
        DecodeResult result;
    } cases[] = {
        {"PCX of 30000 x 30000",
         Patched(Patched(pcx24, 8, {0x2F, 0x75, 0x2F, 0x75}), 66, {0x30, 0x75}), "A.PCX",
         DecodeResult::TooLarge},
        {"PCX of 4096 x 4096 with 4 rows of data",
         Patched(Patched(pcx24, 8, {0xFF, 0x0F, 0xFF, 0x0F}), 66, {0x00, 0x10}), "A.PCX",
         DecodeResult::Damaged},
        {"PCX whose end ends before its left", Patched(pcx24, 4, {9, 0}), "A.PCX",
         DecodeResult::Damaged},
        {"PCX lines shorter than a row", Patched(pcx24, 66, {4, 0}), "A.PCX",
         DecodeResult::Damaged},
        {"PCX of 8 bits in 2 planes", Patched(pcx24, 65, {2}), "A.PCX", DecodeResult::Damaged},
        {"PCX of 8 bits without its palette", pcx8.substr(0, pcx8.size() - 769), "A.PCX",
         DecodeResult::Damaged},
        {"PCX of 8 bits, palette marker wrong", Patched(pcx8, pcx8.size() - 769, {11}), "A.PCX",
         DecodeResult::Damaged},
        {"BMP of 30000 x 30000", Patched(bmp, 18, {0x30, 0x75, 0, 0, 0x30, 0x75, 0, 0}), "A.BMP",
         DecodeResult::TooLarge},
        {"BMP of 2000 x 2000 with 4 rows of data", Patched(bmp, 18, {0xD0, 7, 0, 0, 0xD0, 7, 0, 0}),
         "A.BMP", DecodeResult::Damaged},
        {"BMP of 0 x 4", Patched(bmp, 18, {0, 0, 0, 0}), "A.BMP", DecodeResult::Damaged},
        {"BMP of 7 bits", Patched(bmp, 28, {7}), "A.BMP", DecodeResult::Damaged},
        {"TGA of 60000 x 60000", Patched(tga, 12, {0x60, 0xEA, 0x60, 0xEA}), "A.TGA",
         DecodeResult::TooLarge},
        {"run-length TGA of 2000 x 2000 with 4 rows of data",
         Patched(tga, 12, {0xD0, 0x07, 0xD0, 0x07}), "A.TGA", DecodeResult::Damaged},
        {"TGA of 2000 x 2000 with 4 rows of data", Patched(rawTga, 12, {0xD0, 0x07, 0xD0, 0x07}),
         "A.TGA", DecodeResult::Damaged},
        {"TGA of type 5", Patched(tga, 2, {5}), "A.TGA", DecodeResult::Damaged},
        {"GIF of 65535 x 65535", Patched(gif, 6, {0xFF, 0xFF, 0xFF, 0xFF}), "A.GIF",
         DecodeResult::TooLarge},
        {"PNG of 60000 x 60000", Patched(png, 16, {0, 0, 0xEA, 0x60, 0, 0, 0xEA, 0x60}), "A.PNG",
         DecodeResult::TooLarge},
        {"PNG of 0 x 3", Patched(png, 16, {0, 0, 0, 0}), "A.PNG", DecodeResult::Damaged},
        {"PNG of colour type 5", Patched(png, 25, {5}), "A.PNG", DecodeResult::Damaged},
        {"PNG of 0 bits a sample", Patched(png, 24, {0}), "A.PNG", DecodeResult::Damaged},
        {"BMP whose rows start past its end", Patched(BmpFile(p, 8), 10, {0, 0, 1, 0}), "A.BMP",
         DecodeResult::Damaged},
        {"BMP whose header runs past its end", Patched(BmpFile(p, 8), 14, {0, 0, 1, 0}), "A.BMP",
         DecodeResult::Damaged},
        {"BMP run-length coded", Patched(BmpFile(p, 8), 30, {1}), "A.BMP", DecodeResult::Damaged},
        {"TGA whose colour map lies past its end", Patched(TgaFile(p, 8, true), 5, {0xFF, 0xFF}),
         "A.TGA", DecodeResult::Damaged},
        // A decoder skips what is no marker and finds a frame of 8192 x 8192 where a length
        // read off a stuffed zero would jump over it to the real 8 x 4.
        {"JPEG whose stray bytes hide a frame of 8192 x 8192",
         jpeg.substr(0, 2) +
             Bytes({0xFF, 0x00, 0x00, 0x0F, 0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x20, 0x00, 0x20, 0x00,
                    0x01, 0x01, 0x11, 0x00}) +
             jpeg.substr(2),
         "A.JPG", DecodeResult::TooLarge},
        {"GIF of 1 x 1 whose frame is 60000 x 60000",
         Patched(Patched(gif, 6, {1, 0, 1, 0}), 786, {0x60, 0xEA, 0x60, 0xEA}), "A.GIF",
         DecodeResult::TooLarge},
        {"GIF of 1 x 1 whose frame lies at 60000, 60000",
         Patched(Patched(gif, 6, {1, 0, 1, 0}), 782, {0x60, 0xEA, 0x60, 0xEA}), "A.GIF",
         DecodeResult::TooLarge},
        {"GIF without a frame", gif.substr(0, 781) + ";", "A.GIF", DecodeResult::Damaged},
    };
    for (const auto& c : cases) {
        const Decoded d = Decode(c.file, c.name);
        EXPECT_EQ(int(d.headerRead ? d.result : DecodeResult::Damaged), int(c.result)) << c.what;
        EXPECT_TRUE(d.picture.rgba.empty()) << c.what;
    }
}

TEST(PictureDecoderTest, ThePixelLimitHoldsForEveryDecoder) {
    const uint64_t justEnough = 40 * 30 * 4;
    for (const Valid& v : ValidPictures()) {
        ArgbPicture two = TestPicture(40, 30, 2);
        for (uint32_t& c : two.pixels) c = (c & 1) ? 0xFFFFFFFF : 0xFF000000;
        const std::string file = v.make(two);
        EXPECT_EQ(Decode(file, v.name, justEnough).result, DecodeResult::Decoded) << v.what;
        EXPECT_EQ(Decode(file, v.name, justEnough - 1).result, DecodeResult::TooLarge) << v.what;
    }
}

TEST(PictureDecoderTest, TheFormatComesFromTheBytesAndOnlyTgaFromTheName) {
    const ArgbPicture p = TestPicture(4, 4);
    const struct {
        std::string file;
        std::string name;
        PictureFormat format;
    } cases[] = {
        {PcxFile(p, 8, 1), "SELECT.BIN", PictureFormat::Pcx},
        {BmpFile(p, 24), "PAINT.TGA", PictureFormat::Bmp},
        {PngFile(p), "X", PictureFormat::Png},
        {GifFile(p), "X.PCX", PictureFormat::Gif},
        {JpegFile(p), "X.BMP", PictureFormat::Jpeg},
        {TgaFile(p, 24, true), "TRUCK\\PAINT.TGA", PictureFormat::Tga},
        {TgaFile(p, 24, true), "PAINT.BIN", PictureFormat::None},
        {TgaFile(p, 24, true) + std::string(8, '\0') + "TRUEVISION-XFILE." + std::string(1, '\0'),
         "PAINT.BIN", PictureFormat::Tga},
        {"just some text", "README.TGA", PictureFormat::Tga},
        {std::string("\x0A\x05\x01\x08", 4), "X", PictureFormat::Pcx},
        {std::string("\x0A\x01\x01\x08", 4), "X", PictureFormat::None},
        {"", "X.TGA", PictureFormat::Tga},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DetectPictureFormat(Data(c.file), c.file.size(), c.name), c.format) << c.name;
}

}  // namespace

namespace {

// Pixel `i` of a decoded picture, counted row by row from the top left, as 0xRRGGBBAA.
uint32_t PixelAt(const Picture& picture, size_t i) {
    const unsigned char* p = &picture.rgba[i * 4];
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

TEST(PictureDecoderTest, LessCommonLayoutsComeOutTheRightWayRound) {
    // A BMP of 2 x 1 pixels, 16 bits with masks of 5, 6 and 5 bits: pure red, then pure green.
    std::string bitfields = Bytes({'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 66, 0, 0, 0});  // data at 66
    bitfields += Bytes({40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 16, 0, 3, 0, 0, 0});
    bitfields += Bytes({4, 0, 0, 0}) + std::string(16, '\0');  // the rest of the header
    bitfields += Bytes({0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0});  // the three masks
    bitfields += Bytes({0x00, 0xF8, 0xE0, 0x07});
    // An OS/2 bitmap of 2 x 1 pixels, 24 bits: blue, then white.
    std::string core = Bytes({'B', 'M', 32, 0, 0, 0, 0, 0, 0, 0, 26, 0, 0, 0});  // data at 26
    core += Bytes({12, 0, 0, 0, 2, 0, 1, 0, 1, 0, 24, 0});                       // the core header
    core += Bytes({0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0});  // two pixels, a row of 8
    // A TGA of 2 x 1 pixels, 24 bits, stored right to left: black, then red on screen.
    std::string mirrored = Bytes({0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 24, 0x30});
    mirrored += Bytes({0, 0, 0xFF, 0, 0, 0});
    // A colour-mapped TGA of 2 x 1 whose map starts at index 2: its entries are blue and
    // white, and the pixels' indices 2 and 3.
    std::string mapped = Bytes({0, 1, 1, 2, 0, 2, 0, 24, 0, 0, 0, 0, 2, 0, 1, 0, 8, 0x20});
    mapped += Bytes({0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 2, 3});
    // A TGA of 2 x 1, 32 bits without alpha bits: the fourth bytes, 0, are no transparency.
    std::string opaque = Bytes({0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 32, 0x20});
    opaque += Bytes({0, 0, 0xFF, 0, 0, 0xFF, 0, 0});
    // A PCX of 2 x 2 whose run of three blue pixels covers the end of the first line and all of
    // the second: index 1 is red, 5 blue.
    std::string runOn(128, '\0');
    runOn.replace(0, 12, Bytes({0x0A, 5, 1, 8, 0, 0, 0, 0, 1, 0, 1, 0}));
    runOn[65] = 1;
    runOn[66] = 2;
    runOn += Bytes({0x01, 0xC3, 0x05, 12});
    for (int i = 0; i < 256; ++i)
        runOn += i == 1 ? Bytes({0xFF, 0, 0}) : i == 5 ? Bytes({0, 0, 0xFF}) : Bytes({9, 9, 9});
    const struct {
        const char* what;
        std::string file;
        const char* name;
        uint32_t first, last;  // the top left pixel and the bottom right one
    } cases[] = {
        {"BMP with 5-6-5 masks", bitfields, "A.BMP", 0xFF0000FF, 0x00FF00FF},
        {"OS/2 BMP", core, "A.BMP", 0x0000FFFF, 0xFFFFFFFF},
        {"TGA right to left", mirrored, "A.TGA", 0x000000FF, 0xFF0000FF},
        {"TGA whose colour map starts past index 0", mapped, "A.TGA", 0x0000FFFF, 0xFFFFFFFF},
        {"TGA of 32 bits without alpha bits", opaque, "A.TGA", 0xFF0000FF, 0x00FF00FF},
        {"PCX with a run from one line into the next", runOn, "A.PCX", 0xFF0000FF, 0x0000FFFF},
    };
    for (const auto& c : cases) {
        const Decoded d = Decode(c.file, c.name);
        ASSERT_EQ(d.result, DecodeResult::Decoded) << c.what;
        ASSERT_EQ(d.picture.width, 2) << c.what;
        EXPECT_EQ(PixelAt(d.picture, 0), c.first) << c.what;
        EXPECT_EQ(PixelAt(d.picture, d.picture.rgba.size() / 4 - 1), c.last) << c.what;
    }
}

}  // namespace
