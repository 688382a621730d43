// SPDX-License-Identifier: MIT
// The stb implementations, compiled once for the whole engine.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_FAILURE_USERMSG
#include <stb_image.h>

#ifdef TAVRIN_HAVE_ZLIB
#include <zlib.h>

#include <cstdlib>

namespace {
/// PNG data compressed by zlib, several times faster than stb's own deflate. Freed with free().
unsigned char* zlibCompress(unsigned char* data, int size, int* outSize, int /*quality*/) {
    uLongf n = compressBound(uLong(size));
    auto* out = static_cast<unsigned char*>(std::malloc(n));
    if (!out) return nullptr;
    if (compress2(out, &n, data, uLong(size), TAVRIN_PNG_ZLIB_LEVEL) != Z_OK) {
        std::free(out);
        return nullptr;
    }
    *outSize = int(n);
    return out;
}
}  // namespace
#define STBIW_ZLIB_COMPRESS zlibCompress
#endif

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
