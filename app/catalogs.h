// SPDX-License-Identifier: MIT
// The compiled message catalogues (po/LL.po through msgfmt), built into the game by CMake
// (tools/cmake/embed_catalogs.cmake), so every platform has them without reading a file.
#pragma once
#include <cstddef>

namespace catalogs {
struct Blob {
    const char* tag;  // "es", "pt-BR", ...
    const unsigned char* data;
    size_t size;
};
extern const Blob kAll[];
extern const size_t kCount;
}  // namespace catalogs
