/*
 * Builds image and sound files in memory as byte strings, most of them field by field. TestPicture
 * and TransparentPicture compute the pixels from a seed, and each image function writes such a
 * picture in one format, while WavFile makes its own samples. The palette formats share
 * IndexColours, and the little-endian fields go through Put16 and Put32. PNG and JPEG are left to
 * stb_image_write, which hands its output to ToString. No function reduces colours, so the caller
 * must choose a picture whose colours fit the palette of the format and depth.
 */
#include "tests/support/MediaWriter.h"

#include <algorithm>
#include <map>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

namespace {

// Low byte first, and bits above 16 are dropped: 0x1234 becomes 34 12.
void Put16(std::string& out, unsigned v) {
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}
void Put32(std::string& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
unsigned char Red(uint32_t c) { return (c >> 16) & 0xFF; }
unsigned char Green(uint32_t c) { return (c >> 8) & 0xFF; }
unsigned char Blue(uint32_t c) { return c & 0xFF; }
unsigned char Alpha(uint32_t c) { return c >> 24; }

// The picture's colours in order of first appearance, and each pixel's index among them.
struct Indexed {
    std::vector<uint32_t> palette;
    // In the order of the pixels, so the writers find a pixel's number at y * width + x.
    std::vector<unsigned> index;
};

Indexed IndexColours(const ArgbPicture& p) {
    Indexed out;
    std::map<uint32_t, unsigned> seen;
    for (uint32_t c : p.pixels) {
        // emplace leaves a known colour with its first number: the pixels A B A give the palette A
        // B and the indexes 0 1 0.
        auto [it, added] = seen.emplace(c, unsigned(out.palette.size()));
        if (added) out.palette.push_back(c);
        out.index.push_back(it->second);
    }
    return out;
}

void AppendRgb(std::string& out, uint32_t c) {
    out += char(Red(c));
    out += char(Green(c));
    out += char(Blue(c));
}

void AppendBgr(std::string& out, uint32_t c, bool alpha) {
    out += char(Blue(c));
    out += char(Green(c));
    out += char(Red(c));
    if (alpha) out += char(Alpha(c));
}

// The library may deliver a file in several pieces, so each one is appended.
void ToString(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
}

std::vector<unsigned char> RgbaBytes(const ArgbPicture& p) {
    std::vector<unsigned char> bytes;
    for (uint32_t c : p.pixels) bytes.insert(bytes.end(), {Red(c), Green(c), Blue(c), Alpha(c)});
    return bytes;
}

}  // namespace

ArgbPicture TestPicture(int width, int height, int colours, unsigned seed) {
    ArgbPicture p{width, height, {}};
    std::vector<uint32_t> palette;
    // Unsigned arithmetic wraps in a defined way, so the same seed gives the same picture
    // everywhere.
    uint32_t state = seed * 2654435761u + 12345;
    for (int i = 0; i < colours; ++i) {
        state = state * 1103515245u + 12345;
        // Distinct colours: the index is in the blue and green bits, the rest at random.
        palette.push_back(0xFF000000u | ((state >> 8) & 0xFF0000u) | uint32_t(i * 37 % 256) << 8 |
                          uint32_t(i));
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Runs of 1 to 5 pixels, different in each row.
            const int run = 1 + (y % 5);
            // With 16 colours, row 2 has runs of 3 and starts at colour 6: x 0 to 2 take colour 6,
            // x 3 to 5 colour 7. `colours` must be above 0.
            p.pixels.push_back(palette[size_t((x / run + y * 3) % colours)]);
        }
    return p;
}

ArgbPicture TransparentPicture(int width, int height, unsigned seed) {
    ArgbPicture p = TestPicture(width, height, 16, seed);
    for (size_t i = 0; i < p.pixels.size(); ++i) {
        // Clear, opaque and half-clear pixels alternate. Sixteen colours with three alphas make at
        // most 48 palette entries, which still fit 8 bits.
        const uint32_t alpha = i % 3 == 0 ? 0 : i % 3 == 1 ? 0xFF : 0x80;
        p.pixels[i] = (p.pixels[i] & 0xFFFFFF) | alpha << 24;
    }
    return p;
}

std::string BmpFile(const ArgbPicture& p, int bits, bool topDown) {
    const Indexed indexed = IndexColours(p);
    // The table always has its full size, 16 entries for 4 bits; those the picture does not use
    // are black. Above 8 bits there is none.
    const size_t colours = bits <= 8 ? size_t(1) << bits : 0;
    // Rows are padded to whole groups of 4 bytes: 5 pixels of 24 bits are 120 bits, and (120 + 31)
    // / 32 * 4 = 16 bytes.
    const size_t rowSize = (size_t(p.width) * size_t(bits) + 31) / 32 * 4;
    const size_t dataOffset = 14 + 40 + colours * 4;
    std::string out = "BM";
    Put32(out, uint32_t(dataOffset + rowSize * size_t(p.height)));
    Put32(out, 0);
    Put32(out, uint32_t(dataOffset));
    Put32(out, 40);
    Put32(out, uint32_t(p.width));
    // A negative height marks rows stored from the top down; otherwise the bottom row comes first.
    Put32(out, topDown ? uint32_t(-p.height) : uint32_t(p.height));
    Put16(out, 1);
    Put16(out, unsigned(bits));
    Put32(out, 0);  // no compression
    Put32(out, uint32_t(rowSize * size_t(p.height)));
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, uint32_t(colours));
    Put32(out, 0);
    for (size_t i = 0; i < colours; ++i) {
        AppendBgr(out, i < indexed.palette.size() ? indexed.palette[i] : 0, false);
        out += '\0';
    }
    for (int row = 0; row < p.height; ++row) {
        const int y = topDown ? row : p.height - 1 - row;
        std::string line(rowSize, '\0');
        for (int x = 0; x < p.width; ++x) {
            const uint32_t c = p.At(x, y);
            const size_t bit = size_t(x) * size_t(bits);
            if (bits <= 8) {
                const unsigned index = indexed.index[size_t(y) * size_t(p.width) + size_t(x)];
                // The leftmost pixel takes the highest bits. With 4 bits, x = 0 shifts by 4 and x
                // = 1 by 0, and the OR keeps the neighbour that shares the byte.
                line[bit / 8] = char(line[bit / 8] | char(index << (8 - bits - int(bit % 8))));
            } else if (bits == 16) {
                // Five bits for each colour with the top bit clear, so white is 0x7FFF.
                const unsigned v = unsigned(Red(c) >> 3) << 10 | unsigned(Green(c) >> 3) << 5 |
                                   unsigned(Blue(c) >> 3);
                line[bit / 8] = char(v & 0xFF);
                line[bit / 8 + 1] = char(v >> 8);
            } else {
                std::string one;
                AppendBgr(one, c, bits == 32);
                line.replace(bit / 8, one.size(), one);
            }
        }
        out += line;
    }
    return out;
}

std::string TgaFile(const ArgbPicture& p, int bits, bool runLength, bool topDown, bool grey) {
    const Indexed indexed = IndexColours(p);
    const bool mapped = bits == 8 && !grey;
    std::string out;
    out += '\0';                                                     // no image id
    out += char(mapped ? 1 : 0);                                     // colour map
    // 1 is colour-mapped, 2 true colour and 3 grey; run-length coding adds 8, so a coded mapped
    // picture is 9.
    out += char((mapped ? 1 : grey ? 3 : 2) + (runLength ? 8 : 0));  // the kind, coded or not
    Put16(out, 0);
    Put16(out, mapped ? unsigned(indexed.palette.size()) : 0);
    out += char(mapped ? 24 : 0);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, unsigned(p.width));
    Put16(out, unsigned(p.height));
    out += char(bits);
    // The low bits give the number of alpha bits, and 0x20 says that the first row is the top one.
    out += char((bits == 32 ? 8 : 0) | (topDown ? 0x20 : 0));
    if (mapped)
        for (uint32_t c : indexed.palette) AppendBgr(out, c, false);

    // Gives the stored bytes of one pixel. The packet search compares these and not the colours,
    // so two colours that become equal in 16 bits can share a run.
    auto pixel = [&](int x, int y) {
        std::string one;
        const uint32_t c = p.At(x, y);
        if (mapped) {
            one += char(indexed.index[size_t(y) * size_t(p.width) + size_t(x)]);
        } else if (grey) {
            // Green stands for the grey level, which is exact where the three colours are equal.
            one += char(Green(c));
        } else if (bits == 16) {
            const unsigned v =
                unsigned(Red(c) >> 3) << 10 | unsigned(Green(c) >> 3) << 5 | unsigned(Blue(c) >> 3);
            one += char(v & 0xFF);
            one += char(v >> 8);
        } else {
            AppendBgr(one, c, bits == 32);
        }
        return one;
    };
    for (int row = 0; row < p.height; ++row) {
        const int y = topDown ? row : p.height - 1 - row;
        if (!runLength) {
            for (int x = 0; x < p.width; ++x) out += pixel(x, y);
            continue;
        }
        // Packets within the row: runs of equal pixels, and raw stretches between them.
        int x = 0;
        while (x < p.width) {
            int run = 1;
            while (x + run < p.width && run < 128 && pixel(x + run, y) == pixel(x, y)) ++run;
            if (run > 1) {
                // The top bit marks a run and the low seven hold its length less one: 5 pixels
                // give 0x84, and 128 is the most.
                out += char(0x80 | (run - 1));
                out += pixel(x, y);
                x += run;
                continue;
            }
            // A raw stretch ends before a pixel that equals the next one, leaving it to start a
            // run: A B C C becomes a raw packet of two and a run of two.
            int raw = 1;
            while (x + raw < p.width && raw < 128 &&
                   (x + raw + 1 >= p.width || pixel(x + raw, y) != pixel(x + raw + 1, y)))
                ++raw;
            out += char(raw - 1);
            for (int i = 0; i < raw; ++i) out += pixel(x + i, y);
            x += raw;
        }
    }
    return out;
}

std::string PcxFile(const ArgbPicture& p, int bits, int planes) {
    const Indexed indexed = IndexColours(p);
    const bool direct = bits == 8 && planes >= 3;
    // Each plane's row has an even number of bytes: 17 pixels of 1 bit need 3 bytes and get 4.
    const size_t bytesPerLine = ((size_t(p.width) * size_t(bits) + 7) / 8 + 1) & ~size_t(1);
    std::string out(128, '\0');
    out[0] = 0x0A;
    out[1] = 5;
    out[2] = 1;
    out[3] = char(bits);
    auto put16At = [&](size_t at, unsigned v) {
        out[at] = char(v & 0xFF);
        out[at + 1] = char(v >> 8);
    };
    // The header holds the last column and row, not the size, as the window starts at 0.
    put16At(8, unsigned(p.width - 1));
    put16At(10, unsigned(p.height - 1));
    put16At(12, 72);
    put16At(14, 72);
    if (!direct && bits * planes <= 4)
        for (size_t i = 0; i < 16 && i < indexed.palette.size(); ++i) {
            out[16 + i * 3] = char(Red(indexed.palette[i]));
            out[17 + i * 3] = char(Green(indexed.palette[i]));
            out[18 + i * 3] = char(Blue(indexed.palette[i]));
        }
    out[65] = char(planes);
    put16At(66, unsigned(bytesPerLine));
    put16At(68, 1);

    for (int y = 0; y < p.height; ++y) {
        std::vector<unsigned char> line(bytesPerLine * size_t(planes), 0);
        for (int x = 0; x < p.width; ++x) {
            const uint32_t c = p.At(x, y);
            if (direct) {
                // The planes follow in this order, so three leave alpha out and four include it;
                // more than four have no source here.
                const unsigned char parts[] = {Red(c), Green(c), Blue(c), Alpha(c)};
                for (int k = 0; k < planes; ++k)
                    line[size_t(k) * bytesPerLine + size_t(x)] = parts[k];
                continue;
            }
            const unsigned index = indexed.index[size_t(y) * size_t(p.width) + size_t(x)];
            const size_t bit = size_t(x) * size_t(bits);
            for (int k = 0; k < planes; ++k) {
                // Plane k takes the k-th group of bits from the lowest up: index 5 in four planes
                // of 1 bit gives 1, 0, 1, 0.
                const unsigned part = (index >> (k * bits)) & ((1u << bits) - 1);
                line[size_t(k) * bytesPerLine + bit / 8] |=
                    (unsigned char)(part << (8 - bits - int(bit % 8)));
            }
        }
        // Runs of up to 63 equal bytes; a byte of the form 11xxxxxx always goes in a run.
        for (size_t i = 0; i < line.size();) {
            // `line` holds all planes of one row, so a run may cross from plane to plane but not
            // into the next row.
            size_t run = 1;
            while (i + run < line.size() && run < 63 && line[i + run] == line[i]) ++run;
            // A single byte such as 0xC5 would read as a run count, so it is written as C1 C5; a
            // single byte below 0xC0 goes out as it is.
            if (run > 1 || (line[i] & 0xC0) == 0xC0) out += char(0xC0 | run);
            out += char(line[i]);
            i += run;
        }
    }
    if (bits == 8 && planes == 1) {
        // This byte marks the 768 bytes of palette at the end of the file.
        out += char(12);
        for (size_t i = 0; i < 256; ++i)
            AppendRgb(out, i < indexed.palette.size() ? indexed.palette[i] : 0);
    }
    return out;
}

// LZW codes of 9 bits that stay 9 bits: a clear code before the table would grow into 10.
std::string GifFile(const ArgbPicture& p) {
    const Indexed indexed = IndexColours(p);
    std::string out = "GIF89a";
    Put16(out, unsigned(p.width));
    Put16(out, unsigned(p.height));
    out += char(0xF7);  // a global table of 256 colours
    out += '\0';
    out += '\0';
    for (size_t i = 0; i < 256; ++i)
        AppendRgb(out, i < indexed.palette.size() ? indexed.palette[i] : 0);
    out += ',';
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, unsigned(p.width));
    Put16(out, unsigned(p.height));
    out += '\0';
    out += char(8);  // the least code size
    std::string codes;
    uint32_t buffer = 0;
    int held = 0;
    auto emit = [&](unsigned code) {
        // Codes fill the bytes from the lowest bit up. At most 7 bits are left over from before,
        // so `buffer` never holds more than 16.
        buffer |= uint32_t(code) << held;
        held += 9;
        while (held >= 8) {
            codes += char(buffer & 0xFF);
            buffer >>= 8;
            held -= 8;
        }
    };
    const unsigned kClear = 256, kEnd = 257;
    emit(kClear);
    int sinceClear = 0;
    for (unsigned index : indexed.index) {
        // The first code after a clear adds no table entry, so 254 codes add at most 253, numbered
        // 258 to 510, below the 512 at which codes grow to 10 bits.
        if (sinceClear == 254) {
            emit(kClear);
            sinceClear = 0;
        }
        emit(index);
        ++sinceClear;
    }
    emit(kEnd);
    // The last bits go out in a byte filled up with zeros.
    if (held > 0) codes += char(buffer & 0xFF);
    for (size_t i = 0; i < codes.size(); i += 255) {
        // Each block begins with its length, at most 255: 600 bytes make blocks of 255, 255 and
        // 90. The zero byte after the loop ends the list.
        const size_t n = std::min<size_t>(255, codes.size() - i);
        out += char(n);
        out.append(codes, i, n);
    }
    out += '\0';
    out += ';';
    return out;
}

std::string PngFile(const ArgbPicture& p) {
    std::string out;
    const std::vector<unsigned char> rgba = RgbaBytes(p);
    stbi_write_png_to_func(ToString, &out, p.width, p.height, 4, rgba.data(), p.width * 4);
    return out;
}

std::string JpegFile(const ArgbPicture& p) {
    std::string out;
    const std::vector<unsigned char> rgba = RgbaBytes(p);
    // Even at quality 100 JPEG is lossy, so colours come back near and not equal; the alpha bytes
    // are ignored.
    stbi_write_jpg_to_func(ToString, &out, p.width, p.height, 4, rgba.data(), 100);
    return out;
}

std::string WavFile(int channels, int samplesPerSecond, int bits, int frames) {
    // Bytes for one sample of all channels: 2 channels of 16 bits make 4.
    const int blockAlign = channels * bits / 8;
    const uint32_t dataSize = uint32_t(frames * blockAlign);
    std::string out = "RIFF";
    // The size counts what follows this field: 4 bytes of WAVE, 24 of the format chunk and 8 of
    // the data header, then the samples.
    Put32(out, 36 + dataSize);
    out += "WAVEfmt ";
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, unsigned(channels));
    Put32(out, uint32_t(samplesPerSecond));
    Put32(out, uint32_t(samplesPerSecond * blockAlign));
    Put16(out, unsigned(blockAlign));
    Put16(out, unsigned(bits));
    out += "data";
    Put32(out, dataSize);
    // i * 7 alone would repeat every 256 bytes; i / 256 shifts each block, so byte 0 is 0 and byte
    // 256 is 1.
    for (uint32_t i = 0; i < dataSize; ++i) out += char((i * 7 + i / 256) & 0xFF);
    return out;
}
