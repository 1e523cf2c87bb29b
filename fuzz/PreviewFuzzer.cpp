// libFuzzer target over what the viewer makes of an entry's bytes, from memory: the choice of
// view, text detection and its lines, the picture and sound views, and every row of the bytes
// view. The text view must hold the entry's lines with CR LF ends only, and each bytes row the
// bytes it says.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "preview/BytesRows.h"
#include "preview/Preview.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "preview: %s\n", what);
    std::abort();
}

int FromHex(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemorySource source(data, size);
    const Preview preview = MakePreview(source, size % 2 ? "ENTRY.TGA" : "ENTRY.BIN");
    if (preview.sizeLine.empty()) Fail("no size line");
    if (preview.kind == PreviewKind::Text) {
        const std::string& t = preview.text;
        for (size_t i = 0; i < t.size(); ++i)
            if ((t[i] == '\r' && (i + 1 == t.size() || t[i + 1] != '\n')) ||
                (t[i] == '\n' && (i == 0 || t[i - 1] != '\r')))
                Fail("a line end that is not CR LF");
    }
    if (preview.kind == PreviewKind::Sound &&
        preview.sound.dataOffset + preview.sound.dataSize > preview.bytes.size())
        Fail("samples outside the entry");

    BytesRows rows(source);
    for (int64_t row = 0; row < rows.RowCount(); ++row) {
        const std::string text = rows.Row(row);
        const size_t count = std::min<size_t>(kBytesPerRow, size - size_t(row) * kBytesPerRow);
        if (text.size() != 60 + count) Fail("row length");
        for (size_t i = 0; i < count; ++i) {
            const size_t at = 10 + i * 3 + (i >= 8 ? 1 : 0);
            if (FromHex(text[at]) * 16 + FromHex(text[at + 1]) != data[size_t(row) * 16 + i])
                Fail("a byte shown wrong");
        }
    }
    return 0;
}
