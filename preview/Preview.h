// What the viewer shows of an entry, chosen from its bytes (the name only tells a TGA): text,
// a picture or a sound, and always the bytes view beside it; with the size line and, where
// something stands in the way, a notice saying what.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archive/ByteSource.h"
#include "preview/Picture.h"
#include "preview/PictureDecoder.h"
#include "preview/WavSound.h"

enum class PreviewKind { Bytes, Text, Picture, Sound };

// Entries up to these sizes are read whole to be shown as text, a picture or a sound; the
// bytes view of any entry reads only what is on screen. A text of a few lines, none of them
// long, goes into an edit control, which under Wine takes about half a second a MiB, a few
// microseconds a line and about a second for one line of a MiB to lay out; any other text
// into a list that draws only the lines on screen.
constexpr int64_t kMaxTextBytes = int64_t(1) << 20;
constexpr size_t kMaxEditLines = 10000, kMaxEditLineLength = 1024;
constexpr int64_t kMaxWholeEntryBytes = int64_t(64) << 20;

// The notices, as the viewer words them.
extern const char kCannotShowPicture[];
extern const char kTooLargeToPreview[];
extern const char kCannotPlaySound[];
extern const char kNoMemoryToShow[];
extern const char kNoRoomForPicture[];

struct Preview {
    PreviewKind kind = PreviewKind::Bytes;
    std::string sizeLine;              // "64 × 64, 8-bit, PCX" (the × is the ANSI byte 0xD7)
    std::string notice;                // "" when nothing stands in the way
    std::string text;                  // Text: the lines, each ended by CR LF
    size_t lines = 0;                  // Text: how many
    size_t longestLine = 0;            // Text: the most characters a line holds
    Picture picture;                   // Picture
    WavSound sound;                    // Sound: where the samples lie in `bytes`
    std::vector<unsigned char> bytes;  // Sound: the whole entry
};

// Reads what it needs of `entry`, which is `name` in its archive; PNG, JPEG and GIF pictures
// are decoded by `system`, and shown only with it. A picture's pixels may take `pictureRoom`
// bytes, what the other viewers leave of their budget (kMaxPictureBytes at most).
Preview MakePreview(ByteSource& entry, std::string_view name, SystemDecoder system = nullptr,
                    uint64_t pictureRoom = kMaxPictureBytes);

// What the pictures of all open viewers may take together.
constexpr uint64_t kViewersPictureBudget = uint64_t(256) << 20;

// "1 byte", "4096 bytes".
std::string ByteCount(int64_t n);
