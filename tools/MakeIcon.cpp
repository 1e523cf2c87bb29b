// Writes darvex.ico: Darvex's own 32 x 32, 256-colour icon, a crate with an arrow rising out
// of it. Run it again after changing the picture: make_icon ui/darvex.ico
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const int kSize = 32;

// Palette indices of the picture's colours; the rest of the 256 entries is a colour cube.
enum Colour : uint8_t {
    kClear = 0,
    kOutline,
    kWood,
    kWoodLight,
    kWoodDark,
    kBand,
    kArrow,
    kArrowDark,
    kPlate,
    kInk,
    kColourCount
};

const uint8_t kPalette[kColourCount][3] = {
    {0, 0, 0},      {40, 24, 8},   {166, 110, 52}, {206, 152, 88},  {120, 74, 30},
    {96, 104, 112}, {40, 180, 60}, {16, 104, 32},  {240, 224, 176}, {48, 32, 16},
};

// A letter D for the crate's plate, 5 x 7.
const char* const kLetter[7] = {"###..", "#..#.", "#...#", "#...#", "#...#", "#..#.", "###.."};

void Put(std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

std::vector<uint8_t> Picture() {
    std::vector<uint8_t> px(kSize * kSize, kClear);
    auto set = [&](int x, int y, uint8_t c) {
        if (x >= 0 && x < kSize && y >= 0 && y < kSize) px[size_t(y * kSize + x)] = c;
    };
    auto box = [&](int x0, int y0, int x1, int y1, uint8_t fill) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                set(x, y, (x == x0 || x == x1 || y == y0 || y == y1) ? uint8_t(kOutline) : fill);
    };
    // The crate: planks, a lid and two metal bands.
    box(3, 14, 28, 30, kWood);
    for (int y = 15; y < 30; ++y)
        for (int x = 4; x < 28; ++x) set(x, y, ((y - 15) / 5) % 2 ? kWoodLight : kWood);
    for (int x = 4; x < 28; ++x) set(x, 19, kWoodDark), set(x, 24, kWoodDark);
    for (int y = 15; y < 30; ++y) set(7, y, kBand), set(24, y, kBand);
    box(2, 11, 29, 14, kWoodDark);
    // The plate with its letter.
    box(11, 17, 20, 27, kPlate);
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 5; ++c)
            if (kLetter[r][c] == '#') set(13 + c, 19 + r, kInk);
    // The arrow rising out of the crate.
    for (int y = 6; y <= 12; ++y)
        for (int x = 13; x <= 18; ++x) set(x, y, (x == 13 || x == 18) ? kArrowDark : kArrow);
    for (int row = 0; row < 6; ++row)
        for (int x = 15 - row - 1; x <= 16 + row + 1; ++x)
            set(x, 1 + row, (x == 15 - row - 1 || x == 16 + row + 1) ? kArrowDark : kArrow);
    return px;
}

}  // namespace

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : "darvex.ico";
    const std::vector<uint8_t> px = Picture();
    const uint32_t maskRow = 4;  // 32 bits, already a multiple of 4 bytes
    const uint32_t imageSize = 40 + 256 * 4 + kSize * kSize + maskRow * kSize;

    std::string ico;
    Put(ico, 0, 2), Put(ico, 1, 2), Put(ico, 1, 2);  // reserved, type icon, one image
    ico.push_back(char(kSize)), ico.push_back(char(kSize));
    ico.push_back(0), ico.push_back(0);  // 256 colours, reserved
    Put(ico, 1, 2), Put(ico, 8, 2), Put(ico, imageSize, 4), Put(ico, 6 + 16, 4);

    Put(ico, 40, 4), Put(ico, kSize, 4), Put(ico, kSize * 2, 4);  // header, XOR + AND height
    Put(ico, 1, 2), Put(ico, 8, 2), Put(ico, 0, 4), Put(ico, kSize * kSize + maskRow * kSize, 4);
    Put(ico, 0, 4), Put(ico, 0, 4), Put(ico, 256, 4), Put(ico, 0, 4);
    for (int i = 0; i < 256; ++i) {
        uint8_t r, g, b;
        if (i < kColourCount) {
            r = kPalette[i][0], g = kPalette[i][1], b = kPalette[i][2];
        } else {
            int k = (i - kColourCount) % 216;
            r = uint8_t(51 * (k / 36)), g = uint8_t(51 * ((k / 6) % 6)), b = uint8_t(51 * (k % 6));
        }
        ico.push_back(char(b)), ico.push_back(char(g)), ico.push_back(char(r)), ico.push_back(0);
    }
    for (int y = kSize - 1; y >= 0; --y)  // bottom row first
        for (int x = 0; x < kSize; ++x) ico.push_back(char(px[size_t(y * kSize + x)]));
    for (int y = kSize - 1; y >= 0; --y) {
        uint32_t bits = 0;
        for (int x = 0; x < kSize; ++x)
            if (px[size_t(y * kSize + x)] == kClear) bits |= 1u << (31 - x);
        for (int b = 3; b >= 0; --b) ico.push_back(char((bits >> (8 * b)) & 0xFF));
    }

    FILE* f = std::fopen(path, "wb");
    if (!f || std::fwrite(ico.data(), 1, ico.size(), f) != ico.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", path);
        return 1;
    }
    return 0;
}
