// SPDX-License-Identifier: MIT
// FreeType, HarfBuzz and FriBidi, opened on first use (dlopen): a run that never draws a name
// in another script does not load them, so start-up stays as it was.
#pragma once
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <fribidi.h>
#include <hb-ft.h>
#include <hb.h>

namespace shaping {

#define TAVRIN_TEXT_FUNCTIONS(X)                    \
    X(freetype, FT_Init_FreeType)                   \
    X(freetype, FT_Done_FreeType)                   \
    X(freetype, FT_New_Face)                        \
    X(freetype, FT_Done_Face)                       \
    X(freetype, FT_Get_Char_Index)                  \
    X(freetype, FT_Select_Size)                     \
    X(freetype, FT_Set_Char_Size)                   \
    X(freetype, FT_Load_Glyph)                      \
    X(freetype, FT_Outline_Translate)               \
    X(freetype, FT_Render_Glyph)                    \
    X(fribidi, fribidi_get_bidi_types)              \
    X(fribidi, fribidi_get_bracket_types)           \
    X(fribidi, fribidi_get_par_embedding_levels_ex) \
    X(harfbuzz, hb_buffer_add_utf32)                \
    X(harfbuzz, hb_buffer_clear_contents)           \
    X(harfbuzz, hb_buffer_create)                   \
    X(harfbuzz, hb_buffer_destroy)                  \
    X(harfbuzz, hb_buffer_get_glyph_infos)          \
    X(harfbuzz, hb_buffer_get_glyph_positions)      \
    X(harfbuzz, hb_buffer_set_direction)            \
    X(harfbuzz, hb_buffer_set_language)             \
    X(harfbuzz, hb_buffer_set_script)               \
    X(harfbuzz, hb_font_destroy)                    \
    X(harfbuzz, hb_ft_font_changed)                 \
    X(harfbuzz, hb_ft_font_create_referenced)       \
    X(harfbuzz, hb_ft_font_set_load_flags)          \
    X(harfbuzz, hb_language_get_default)            \
    X(harfbuzz, hb_shape)                           \
    X(harfbuzz, hb_unicode_funcs_get_default)       \
    X(harfbuzz, hb_unicode_script)

/// The functions the shaper uses, by their own names.
struct TextLibs {
#define TAVRIN_TEXT_FIELD(lib, name) decltype(&::name) name = nullptr;
    TAVRIN_TEXT_FUNCTIONS(TAVRIN_TEXT_FIELD)
#undef TAVRIN_TEXT_FIELD
};

/// The libraries, opened the first time this is called; null (with one log line) when one of
/// them or one of its functions is missing.
const TextLibs* textLibs();

}  // namespace shaping
