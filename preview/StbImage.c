#include "StbImage.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

/* stb_image sizes some of its buffers from what a file says before it has checked the rest; no
   single allocation may go beyond this, so a lying file fails instead of taking memory. */
#define LARGEST_ALLOCATION ((size_t)128 << 20)

static void* LimitedMalloc(size_t size) { return size <= LARGEST_ALLOCATION ? malloc(size) : NULL; }
static void* LimitedRealloc(void* p, size_t size) {
    return size <= LARGEST_ALLOCATION ? realloc(p, size) : NULL;
}

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_GIF
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_NO_FAILURE_STRINGS
#define STBI_MAX_DIMENSIONS 65536
#define STBI_MALLOC LimitedMalloc
#define STBI_REALLOC LimitedRealloc
#define STBI_FREE free
#include <stb/stb_image.h>

/* The file as stb_image reads it through callbacks, noting a read past its end. */
typedef struct {
    const unsigned char* bytes;
    size_t size;
    size_t at;
    int pastEnd;
} Source;

static int Read(void* user, char* data, int size) {
    Source* s = (Source*)user;
    size_t n = s->size - s->at;
    if ((size_t)size < n) n = (size_t)size;
    if (n > 0) memcpy(data, s->bytes + s->at, n);
    s->at += n;
    if (n == 0 && size > 0) s->pastEnd = 1;
    return (int)n;
}

/* A skip past the end is no loss: a BMP's last row may lack the padding after it. */
static void Skip(void* user, int n) {
    Source* s = (Source*)user;
    size_t step = n > 0 ? (size_t)n : 0;
    if (step > s->size - s->at) step = s->size - s->at;
    s->at += step;
}

static int AtEnd(void* user) {
    const Source* s = (const Source*)user;
    return s->at >= s->size;
}

int StbSize(const unsigned char* bytes, size_t size, int* width, int* height) {
    int channels = 0;
    return size <= (size_t)INT_MAX &&
           stbi_info_from_memory(bytes, (int)size, width, height, &channels) == 1;
}

unsigned char* StbLoad(const unsigned char* bytes, size_t size, int* width, int* height,
                       int* pastEnd) {
    Source source = {bytes, size, 0, 0};
    const stbi_io_callbacks callbacks = {Read, Skip, AtEnd};
    int channels = 0;
    unsigned char* pixels =
        stbi_load_from_callbacks(&callbacks, &source, width, height, &channels, 4);
    *pastEnd = source.pastEnd;
    return pixels;
}

void StbFree(unsigned char* pixels) { stbi_image_free(pixels); }
