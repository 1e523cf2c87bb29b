/* stb_image (Debian's libstb-dev) built with only the formats the viewer shows: BMP, TGA, PNG,
   JPEG and GIF. It is C, compiled as C: nothing it calls can throw, so it needs no unwind tables,
   which keeps darvex.exe smaller. */
#ifndef DARVEX_STB_IMAGE_H
#define DARVEX_STB_IMAGE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The width and height the header declares; 0 when stb_image would not take the bytes. */
int StbSize(const unsigned char* bytes, size_t size, int* width, int* height);

/* The pixels as red, green, blue and alpha bytes, or NULL; free them with StbFree.
   `pastEnd` is set when stb_image asked for bytes beyond the end: it then reads zeros and
   carries on, so the picture is cut. */
unsigned char* StbLoad(const unsigned char* bytes, size_t size, int* width, int* height,
                       int* pastEnd);
void StbFree(unsigned char* pixels);

#ifdef __cplusplus
}
#endif

#endif
