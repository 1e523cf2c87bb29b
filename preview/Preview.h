// What the viewer shows of an entry, chosen from its bytes (the name only tells a TGA): text,
// a picture or a sound, and always the bytes view beside it; with the size line and, where
// something stands in the way, a notice saying what.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ByteSource.h"
#include "EntryReader.h"
#include "Image.h"
#include "ImageDecoder.h"
#include "WavSound.h"

enum class PreviewKind { Bytes, Text, Image, Sound };

// Entries up to these sizes are read whole to be shown as text, a picture or a sound; the
// bytes view of any entry reads only what is on screen. A text of a few lines goes into an
// edit control, which under Wine takes about half a second a MiB and a few microseconds a line
// to lay out; one of more lines into a list that draws only the lines on screen.
constexpr int64_t kMaxTextBytes = int64_t(1) << 20;
constexpr size_t kMaxEditLines = 10000;
constexpr int64_t kMaxWholeEntryBytes = int64_t(64) << 20;

// The notices, as the viewer words them.
extern const char kCannotShowImage[];
extern const char kTooLargeToPreview[];
extern const char kCannotPlaySound[];
extern const char kNoMemoryToShow[];

struct Preview {
    PreviewKind kind = PreviewKind::Bytes;
    std::string sizeLine;              // "64 × 64, 8-bit, PCX" (the × is the ANSI byte 0xD7)
    std::string notice;                // "" when nothing stands in the way
    std::string text;                  // Text: the lines, each ended by CR LF
    size_t lines = 0;                  // Text: how many
    Image image;                       // Image
    WavSound sound;                    // Sound: where the samples lie in `bytes`
    std::vector<unsigned char> bytes;  // Sound: the whole entry
};

// Reads what it needs of `entry`, which is `name` in its archive; PNG, JPEG and GIF pictures
// are decoded by `system`, and shown only with it.
Preview MakePreview(ByteSource& entry, std::string_view name, SystemDecoder system = nullptr);

// "1 byte", "4096 bytes".
std::string ByteCount(int64_t n);

// What the viewer says of an entry it cannot read whole, or of an archive it cannot read: ""
// for an entry read whole.
std::string AccessNotice(EntryAccess access, int64_t readable, int64_t entrySize);
