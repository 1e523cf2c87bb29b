// Writes the starting corpora of the viewer's fuzz targets: pictures of every kind the
// viewer shows, sounds, and entries of each view, made by the project's own writers.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/MediaWriter.h"
#include "tests/support/PodWriter.h"

namespace {

// Creates the folder on demand, so callers need no set-up order. A file that cannot be saved is
// reported and the run goes on to the next one.
void Write(const std::filesystem::path& folder, const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(folder);
    if (!SaveFile((folder / name).string(), bytes))
        std::fprintf(stderr, "cannot write %s\n", name.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const ArgbPicture p = TestPicture(12, 7, 16), many = TestPicture(9, 5, 200, 2);
    const ArgbPicture clear = TransparentPicture(6, 5), mono = TestPicture(17, 3, 2, 3);
    // The picture target reads the name's kind from the first byte: odd for ".TGA".
    const struct {
        const char* name;
        std::string bytes;
    } pictures[] = {
        {"bmp8", BmpFile(many, 8)},
        {"bmp24", BmpFile(p, 24)},
        {"bmp32", BmpFile(clear, 32)},
        {"tga24", TgaFile(p, 24, false)},
        {"tga24rle", TgaFile(p, 24, true)},
        {"tga32rle", TgaFile(clear, 32, true, false)},
        {"tga8rle", TgaFile(many, 8, true)},
        {"pcx8", PcxFile(many, 8, 1)},
        {"pcx24", PcxFile(p, 8, 3)},
        {"pcx4", PcxFile(p, 4, 1)},
        {"pcx1x4", PcxFile(p, 1, 4)},
        {"pcx1", PcxFile(mono, 1, 1)},
        {"gif", GifFile(many)},
        {"png", PngFile(clear)},
        {"jpeg", JpegFile(p)},
    };
    for (const auto& s : pictures) {
        // The leading byte is 1, which is odd, so the picture target names every one of these
        // seeds "PAINT.TGA" and then drops the byte. The previews copy goes without it, because
        // that target takes its whole input as the entry.
        Write(root / "pictures", s.name, std::string(1, '\1') + s.bytes);
        Write(root / "previews", s.name, s.bytes);
    }
    const struct {
        const char* name;
        std::string bytes;
    } sounds[] = {
        {"mono8", WavFile(1, 11025, 8, 40)},
        {"stereo16", WavFile(2, 22050, 16, 30)},
        {"cut", WavFile(2, 8000, 16, 30).substr(0, 90)},
    };
    for (const auto& s : sounds) {
        Write(root / "sounds", s.name, s.bytes);
        // The prefix keeps sound seeds apart from the picture seeds in the same folder.
        Write(root / "previews", std::string("wav-") + s.name, s.bytes);
    }
    // Mixes CR LF, a bare LF, a bare CR and a last line without an end, since the preview target
    // demands that the text view hold CR LF ends only.
    Write(root / "previews", "text", "[Truck]\r\nName=Bigfoot\n\tSpeed=88\rEnd");
    // 70 is no multiple of 16: it makes four full rows and a short one of 6 bytes.
    Write(root / "previews", "bytes", Pattern(70, 1));
    return 0;
}
