// Builds pictures and sounds in memory for tests, in the formats the viewer shows: BMP, TGA
// (plain and run-length coded), PCX, GIF, PNG and JPEG files, and PCM WAV files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A picture to write into a file, its pixels as 0xAARRGGBB, the top row first (what the viewer
// decodes, a Picture, holds RGBA bytes).
struct ArgbPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// A picture of `colours` different opaque colours (at most 256), in runs and stripes, so that
// run-length coding has runs to find and a row or a column lost or swapped shows.
ArgbPicture TestPicture(int width, int height, int colours = 16, unsigned seed = 1);
// The same with the alpha of some pixels 0 and of some in between.
ArgbPicture TransparentPicture(int width, int height, unsigned seed = 1);

// BMP: 1, 4 or 8 bits (a palette), 16 (5 bits a channel), 24 or 32 bits a pixel; rows stored
// bottom-up, as most are, unless `topDown`.
std::string BmpFile(const ArgbPicture& picture, int bits, bool topDown = false);
// TGA: 8 bits (a colour map, or grey when `grey`), 16 (5 bits a channel), 24 or 32 bits a pixel;
// run-length coded when `runLength`.
std::string TgaFile(const ArgbPicture& picture, int bits, bool runLength, bool topDown = true,
                    bool grey = false);
// PCX: `bits` a pixel in each of `planes` planes, run-length coded; pictures of up to 16
// colours take their palette in the header, of 256 at the end, 3 planes are red, green, blue.
std::string PcxFile(const ArgbPicture& picture, int bits, int planes);
// GIF, one frame with a global colour table; PNG; JPEG (lossy, at the best quality).
std::string GifFile(const ArgbPicture& picture);
std::string PngFile(const ArgbPicture& picture);
std::string JpegFile(const ArgbPicture& picture);

// A PCM WAV file of `frames` samples a channel, of a pattern that each byte changes.
std::string WavFile(int channels, int samplesPerSecond, int bits, int frames);
