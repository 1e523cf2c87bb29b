/*
 * Decodes a picture held in memory into RGBA rows, loading ole32 and gdiplus for the length of one
 * call and finding their functions by name. DecodeWithGdiplus wraps a copy of the bytes in a
 * stream, starts GDI+, opens a bitmap on the stream and hands it to Copy, which locks the pixels
 * and reorders them. A step that reports failure falls through to one shared clean-up, and the
 * caller gets Damaged with an empty image.
 */
#include "GdiplusDecoder_win.h"

#include <windows.h>
#include <objidl.h>

#include <cstring>

namespace {

// The few parts of GDI+'s flat interface this needs, as its headers declare them.
struct StartupInput {
    UINT32 version = 1;
    void* debugCallback = nullptr;
    BOOL suppressBackgroundThread = FALSE;
    BOOL suppressExternalCodecs = FALSE;
};
struct LockedBits {
    UINT width, height;
    // Bytes from one row to the next; negative when the rows are stored bottom-up, with scan0
    // still at the top row.
    INT stride;
    INT pixelFormat;
    void* scan0;
    UINT_PTR reserved;
};
struct WholeRect {
    INT x, y, width, height;
};
constexpr INT kArgb32 = 0x26200A;  // PixelFormat32bppARGB: B, G, R, A bytes, not premultiplied
constexpr UINT kReadOnly = 1;

using Startup = int(WINAPI*)(ULONG_PTR*, const StartupInput*, void*);
using Shutdown = void(WINAPI*)(ULONG_PTR);
using FromStream = int(WINAPI*)(IStream*, void**);
using Dimension = int(WINAPI*)(void*, UINT*);
using LockBits = int(WINAPI*)(void*, const WholeRect*, UINT, INT, LockedBits*);
using UnlockBits = int(WINAPI*)(void*, LockedBits*);
using Dispose = int(WINAPI*)(void*);
using StreamOnMemory = HRESULT(WINAPI*)(HGLOBAL, BOOL, IStream**);

// The cast goes through void (*)() because compilers may warn about a direct cast between unlike
// function types. A name the library lacks gives null, which the callers test before they call
// anything.
template <class Fn>
Fn Function(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// The bitmap's pixels into `out`, once GDI+ runs and the picture is open.
DecodeResult Copy(HMODULE gdiplus, void* bitmap, Image& out) {
    UINT width = 0, height = 0;
    auto getWidth = Function<Dimension>(gdiplus, "GdipGetImageWidth");
    auto getHeight = Function<Dimension>(gdiplus, "GdipGetImageHeight");
    auto lock = Function<LockBits>(gdiplus, "GdipBitmapLockBits");
    auto unlock = Function<UnlockBits>(gdiplus, "GdipBitmapUnlockBits");
    if (!getWidth || !getHeight || !lock || !unlock || getWidth(bitmap, &width) != 0 ||
        getHeight(bitmap, &height) != 0 || width == 0 || height == 0 || width > 65535 ||
        height > 65535)
        return DecodeResult::Damaged;
    const WholeRect all = {0, 0, INT(width), INT(height)};
    LockedBits bits = {};
    if (lock(bitmap, &all, kReadOnly, kArgb32, &bits) != 0) return DecodeResult::Damaged;
    out.width = int(width);
    out.height = int(height);
    out.rgba.resize(size_t(width) * size_t(height) * 4);
    for (UINT y = 0; y < height; ++y) {
        // The row offset is computed signed, since an unsigned product would go wrong with a
        // negative stride: at -12, row 1 starts 12 bytes before scan0.
        const auto* from = static_cast<const unsigned char*>(bits.scan0) + INT_PTR(y) * bits.stride;
        unsigned char* to = out.rgba.data() + size_t(y) * width * 4;
        for (UINT x = 0; x < width; ++x, from += 4, to += 4) {
            // Blue and red trade places: the bytes 10 20 30 FF become 30 20 10 FF.
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
            to[3] = from[3];
        }
    }
    unlock(bitmap, &bits);
    return DecodeResult::Decoded;
}

}  // namespace

DecodeResult DecodeWithGdiplus(const unsigned char* bytes, size_t size, Image& out) {
    DecodeResult result = DecodeResult::Damaged;
    HMODULE ole = LoadLibraryA("ole32.dll");
    HMODULE gdiplus = LoadLibraryA("gdiplus.dll");
    auto streamOnMemory = Function<StreamOnMemory>(ole, "CreateStreamOnHGlobal");
    auto startup = Function<Startup>(gdiplus, "GdiplusStartup");
    auto shutdown = Function<Shutdown>(gdiplus, "GdiplusShutdown");
    auto fromStream = Function<FromStream>(gdiplus, "GdipCreateBitmapFromStream");
    auto dispose = Function<Dispose>(gdiplus, "GdipDisposeImage");
    // GDI+ reads the picture from a stream over a copy of its bytes, and no further.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size ? size : 1);
    IStream* stream = nullptr;
    if (memory && streamOnMemory && startup && shutdown && fromStream && dispose) {
        std::memcpy(GlobalLock(memory), bytes, size);
        GlobalUnlock(memory);
        // TRUE makes the stream free the memory on its last Release, so clearing the handle here
        // prevents a second free below.
        if (streamOnMemory(memory, TRUE, &stream) == S_OK) memory = nullptr;  // the stream's now
    }
    ULONG_PTR token = 0;
    const StartupInput input;
    if (stream && startup(&token, &input, nullptr) == 0) {
        void* bitmap = nullptr;
        if (fromStream(stream, &bitmap) == 0 && bitmap) {
            result = Copy(gdiplus, bitmap, out);
            dispose(bitmap);
        }
        // GDI+ objects must be gone before shutdown, so the bitmap is disposed first; the stream
        // is released later still, because a bitmap may read from it until then.
        shutdown(token);
    }
    if (stream) stream->Release();
    if (memory) GlobalFree(memory);
    // The libraries go last: the stream's Release runs code in ole32.
    if (gdiplus) FreeLibrary(gdiplus);
    if (ole) FreeLibrary(ole);
    if (result != DecodeResult::Decoded) out = Image{};
    return result;
}
