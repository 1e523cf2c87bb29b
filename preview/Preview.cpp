#include "preview/Preview.h"

#include <algorithm>

#include "preview/Allocation.h"
#include "preview/PictureDecoder.h"
#include "preview/PictureFormat.h"
#include "preview/TextBuilder.h"
#include "preview/TextDetection.h"

const char kCannotShowPicture[] = "cannot show this image";
const char kTooLargeToPreview[] = "too large to preview";
const char kCannotPlaySound[] = "cannot play this sound";
const char kNoMemoryToShow[] = "not enough memory to show it";
const char kNoRoomForPicture[] =
    "the open viewers hold all the pictures they may: close one to show this one";

namespace {

// Enough of the start for every signature and header the formats have before their data.
constexpr size_t kHeadBytes = 4096;

std::string PictureSizeLine(const PictureInfo& info) {
    return (TextBuilder() << info.width << " \xD7 " << info.height << ", " << info.bitsPerPixel
                          << "-bit, " << FormatName(info.format))
        .Text();
}

// The whole entry into `bytes`; where the memory for it is not to be had, the preview says the
// entry is too large.
bool ReadWhole(ByteSource& entry, std::vector<unsigned char>& bytes, Preview& p) {
    if (!TryResize(bytes, size_t(entry.Size()))) {
        p.notice = kNoMemoryToShow;
        return false;
    }
    return bytes.empty() || entry.ReadAt(0, bytes.data(), bytes.size());
}

// A picture: shown, or its size and why not. False when only the name said TGA and the bytes
// are none.
bool PreviewPicture(ByteSource& entry, const std::vector<unsigned char>& head, PictureFormat format,
                    SystemDecoder system, uint64_t room, Preview& p) {
    // The header is read from the whole file where it is read whole: a JPEG may put its frame
    // header behind a long run of metadata.
    std::vector<unsigned char> bytes;
    const bool whole = entry.Size() <= kMaxWholeEntryBytes;
    if (whole && !ReadWhole(entry, bytes, p)) return false;
    const std::vector<unsigned char>& header = whole ? bytes : head;
    PictureInfo info;
    const bool known = ReadPictureInfo(header.data(), header.size(), format, info);
    if (!known && format == PictureFormat::Tga) return false;
    // The size line follows the decoding: the system's decoder may find another size.
    const DecodeResult result = !known ? DecodeResult::Damaged
                                : !whole
                                    ? DecodeResult::TooLarge
                                    : DecodePicture(bytes.data(), bytes.size(), info, p.picture,
                                                    system, std::min(room, kMaxPictureBytes));
    p.sizeLine = known ? PictureSizeLine(info) : FormatName(format);
    const bool fitsTheLimit =
        whole && uint64_t(info.width) * uint64_t(info.height) * 4 <= kMaxPictureBytes;
    switch (result) {
    case DecodeResult::Decoded: p.kind = PreviewKind::Picture; break;
    case DecodeResult::Damaged: p.notice = kCannotShowPicture; break;
    case DecodeResult::TooLarge:
        p.notice = fitsTheLimit ? kNoRoomForPicture : kTooLargeToPreview;
        break;
    case DecodeResult::NoMemory: p.notice = kNoMemoryToShow; break;
    }
    return true;
}

void PreviewSound(ByteSource& entry, Preview& p) {
    p.sizeLine = "WAV";
    if (entry.Size() > kMaxWholeEntryBytes) {
        p.notice = kTooLargeToPreview;
        return;
    }
    if (!ReadWhole(entry, p.bytes, p)) return;
    const WavResult result = ParseWav(p.bytes.data(), p.bytes.size(), p.sound);
    if (result == WavResult::Damaged) {
        p.notice = kCannotPlaySound;
    } else {
        p.sizeLine = DescribeSound(p.sound, result);
        if (result == WavResult::Pcm) p.kind = PreviewKind::Sound;
        else p.notice = "cannot play this sound: it is not PCM";
    }
    if (p.kind != PreviewKind::Sound) p.bytes = {};
}

bool PreviewText(ByteSource& entry, const std::vector<unsigned char>& head, Preview& p) {
    if (entry.Size() > kMaxTextBytes || !IsAnsiText(head.data(), head.size())) return false;
    std::vector<unsigned char> bytes;
    if (!ReadWhole(entry, bytes, p) || !IsAnsiText(bytes.data(), bytes.size())) return false;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const size_t lines = CountLines(text);
    p.text = WithWindowsLineEnds(text);
    if (p.text.empty()) {
        p.notice = kNoMemoryToShow;
        return true;
    }
    p.kind = PreviewKind::Text;
    p.lines = lines;
    for (size_t start = 0, end = 0; start < p.text.size(); start = end + 2) {
        end = std::min(p.text.find("\r\n", start), p.text.size());
        p.longestLine = std::max(p.longestLine, end - start);
    }
    p.sizeLine = (TextBuilder() << int64_t(lines) << (lines == 1 ? " line, " : " lines, ")
                                << ByteCount(entry.Size()) << ", text")
                     .Text();
    return true;
}

void Choose(ByteSource& entry, std::string_view name, SystemDecoder system, uint64_t room,
            Preview& p) {
    const int64_t size = std::max<int64_t>(0, entry.Size());
    p.sizeLine = ByteCount(size);
    std::vector<unsigned char> head(size_t(std::min<int64_t>(size, int64_t(kHeadBytes))));
    if (head.empty() || !entry.ReadAt(0, head.data(), head.size())) return;

    // Text first: no picture or sound is all printable characters, but a text may start with
    // what looks like a signature ("BM").
    if (PreviewText(entry, head, p)) return;
    PictureFormat format = DetectPictureFormat(head.data(), head.size(), name);
    // A TGA 2.0 footer ends the entry, which may reach past the start read above.
    unsigned char tail[kTgaFooterSize];
    if (format == PictureFormat::None && size > int64_t(head.size()) &&
        entry.ReadAt(size - int64_t(sizeof tail), tail, sizeof tail) &&
        EndsWithTgaFooter(tail, sizeof tail))
        format = PictureFormat::Tga;
    if (format != PictureFormat::None && format != PictureFormat::Tga &&
        PreviewPicture(entry, head, format, system, room, p))
        return;
    if (IsWav(head.data(), head.size())) return PreviewSound(entry, p);
    if (format == PictureFormat::Tga && PreviewPicture(entry, head, format, system, room, p))
        return;
    // A text too long for the text view starts as one.
    if (size > kMaxTextBytes && IsAnsiText(head.data(), head.size())) p.notice = kTooLargeToPreview;
}

}  // namespace

Preview MakePreview(ByteSource& entry, std::string_view name, SystemDecoder system,
                    uint64_t pictureRoom) {
    Preview p;
    Choose(entry, name, system, pictureRoom, p);
    return p;
}

std::string ByteCount(int64_t n) {
    return (TextBuilder() << n << (n == 1 ? " byte" : " bytes")).Text();
}
