/*
 * Decodes a picture held in memory into rows of R, G, B, A bytes, using GDI+ found at run time.
 * DecodeWithGdiplus loads the libraries, wraps a copy of the bytes in a stream, starts GDI+ and
 * opens the bitmap; Copy then checks its size and fetches the pixels. GDI+ is started and shut
 * down within each call, so nothing is shared between calls. Any result but Decoded leaves the
 * pixel buffer empty.
 */
#include "ui/viewer/GdiplusDecoder_win.h"

#include <windows.h>
#include <objidl.h>

#include <cstdint>
#include <cstring>
#include <utility>

#include "preview/Allocation.h"

namespace {

// The few parts of GDI+'s flat interface this needs, as its headers declare them.
struct StartupInput {
    // GDI+ reads this struct by address, so the order and widths of its fields must stay as they
    // are.
    UINT32 version = 1;
    void* debugCallback = nullptr;
    BOOL suppressBackgroundThread = FALSE;
    BOOL suppressExternalCodecs = FALSE;
};
struct LockedBits {
    UINT width, height;
    INT stride;
    INT pixelFormat;
    void* scan0;
    UINT_PTR reserved;
};
struct WholeRect {
    INT x, y, width, height;
};
constexpr INT kArgb32 = 0x26200A;  // PixelFormat32bppARGB: B, G, R, A bytes, not premultiplied
constexpr int kOutOfMemory = 3;    // a status
constexpr UINT kReadOnly = 1, kUserBuffer = 4;  // ImageLockModeRead, ImageLockModeUserInputBuf

using Startup = int(WINAPI*)(ULONG_PTR*, const StartupInput*, void*);
using Shutdown = void(WINAPI*)(ULONG_PTR);
using FromStream = int(WINAPI*)(IStream*, void**);
using Dimension = int(WINAPI*)(void*, UINT*);
using LockBits = int(WINAPI*)(void*, const WholeRect*, UINT, INT, LockedBits*);
using UnlockBits = int(WINAPI*)(void*, LockedBits*);
using Dispose = int(WINAPI*)(void*);
using StreamOnMemory = HRESULT(WINAPI*)(HGLOBAL, BOOL, IStream**);

template <class Fn>
Fn Function(HMODULE module, const char* name) {
    // The step through a plain function pointer avoids a compiler warning about unlike function
    // types. A name that is not found gives null, which callers test before use.
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// The bitmap's pixels into `out`, once GDI+ runs and the picture is open: first its size, as
// GDI+ gives it, then, within `maxBytes`, the pixels, which GDI+ writes straight into `out`.
DecodeResult Copy(HMODULE gdiplus, void* bitmap, uint64_t maxBytes, Picture& out) {
    UINT width = 0, height = 0;
    auto getWidth = Function<Dimension>(gdiplus, "GdipGetImageWidth");
    auto getHeight = Function<Dimension>(gdiplus, "GdipGetImageHeight");
    auto lock = Function<LockBits>(gdiplus, "GdipBitmapLockBits");
    auto unlock = Function<UnlockBits>(gdiplus, "GdipBitmapUnlockBits");
    if (!getWidth || !getHeight || !lock || !unlock || getWidth(bitmap, &width) != 0 ||
        getHeight(bitmap, &height) != 0 || width == 0 || height == 0 || width > 65535 ||
        height > 65535)
        return DecodeResult::Damaged;
    // Set before the limit is tested, so a picture refused as TooLarge still tells its size.
    out.width = int(width);
    out.height = int(height);
    // Counted in 64 bits: two sides of 65535 need about 17 GB, beyond 32 bits. A picture of 4000 x
    // 3000 takes 48,000,000 bytes.
    if (uint64_t(width) * height * 4 > maxBytes) return DecodeResult::TooLarge;
    if (!TryResize(out.rgba, size_t(width) * height * 4)) return DecodeResult::NoMemory;
    const WholeRect all = {0, 0, INT(width), INT(height)};
    LockedBits bits = {};
    bits.width = width;
    bits.height = height;
    // Rows follow each other without padding, which is how the buffer was sized.
    bits.stride = INT(width * 4);
    bits.pixelFormat = kArgb32;
    bits.scan0 = out.rgba.data();
    if (lock(bitmap, &all, kReadOnly | kUserBuffer, kArgb32, &bits) != 0) {
        out.rgba = std::vector<unsigned char>();
        return DecodeResult::Damaged;
    }
    unlock(bitmap, &bits);
    // Swapping the first and third byte turns B, G, R, A into R, G, B, A: 10, 20, 30, 255 becomes
    // 30, 20, 10, 255.
    for (size_t i = 0; i < out.rgba.size(); i += 4) std::swap(out.rgba[i], out.rgba[i + 2]);
    return DecodeResult::Decoded;
}

}  // namespace

DecodeResult DecodeWithGdiplus(const unsigned char* bytes, size_t size, uint64_t maxBytes,
                               Picture& out) {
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
        // TRUE makes the stream free the memory on its last Release, so the pointer is dropped to
        // avoid freeing it twice. If the call fails, the memory is still ours and is freed below.
        if (streamOnMemory(memory, TRUE, &stream) == S_OK) memory = nullptr;  // the stream's now
    }
    ULONG_PTR token = 0;
    const StartupInput input;
    if (stream && startup(&token, &input, nullptr) == 0) {
        void* bitmap = nullptr;
        const int opened = fromStream(stream, &bitmap);
        if (opened == kOutOfMemory) result = DecodeResult::NoMemory;
        if (opened == 0 && bitmap) {
            result = Copy(gdiplus, bitmap, maxBytes, out);
            // Taken down in reverse: the bitmap before GDI+ shuts down, the stream after the
            // bitmap that may still read it, and the libraries once no code of theirs is needed.
            dispose(bitmap);
        }
        shutdown(token);
    }
    if (stream) stream->Release();
    if (memory) GlobalFree(memory);
    if (gdiplus) FreeLibrary(gdiplus);
    if (ole) FreeLibrary(ole);
    // Drops pixels left by a failed attempt, but keeps the width and height.
    if (result != DecodeResult::Decoded) out.rgba = std::vector<unsigned char>();
    return result;
}
