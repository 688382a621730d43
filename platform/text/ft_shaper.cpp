// SPDX-License-Identifier: MIT
#include "ft_shaper.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <tuple>

#include "engine/assets.h"
#include "engine/grapheme.h"
#include "engine/log.h"
#include "engine/textbox.h"
#include "engine/texture.h"
#include "engine/utf8.h"
#include "text_libs.h"

namespace shaping {

namespace {

constexpr int kMaxSide = 16384;
// The picture is at most this many pixels (4 bytes each), and reaches at most this many
// line heights above and below the line: marks stacked higher are not drawn.
constexpr size_t kMaxPixels = size_t(4) << 20;
constexpr float kReach = 1.0f;
constexpr size_t kMaxCodePoints = 1024;

/// The text libraries; only called once textLibs() has opened them.
const TextLibs& lib() { return *textLibs(); }

struct Face {
    FT_Face ft = nullptr;
    hb_font_t* hb = nullptr;
    bool bitmapOnly = false;  // colour bitmap strikes only (emoji)
    float sizeSet = -1;
    float scale = 1;  // from the face's pixel size to the one asked for
    ~Face() {
        if (hb) lib().hb_font_destroy(hb);
        if (ft) lib().FT_Done_Face(ft);
    }
    bool has(char32_t cp) const { return lib().FT_Get_Char_Index(ft, cp) != 0; }
    /// Sets `size` pixels per em: outlines at that size, bitmap strikes at the nearest strike.
    void setSize(float size) {
        if (size == sizeSet) return;
        sizeSet = size;
        if (bitmapOnly) {
            int best = 0;
            for (int i = 0; i < ft->num_fixed_sizes; ++i) {
                const float ppem = float(ft->available_sizes[i].y_ppem) / 64.0f;
                const float bestPpem = float(ft->available_sizes[best].y_ppem) / 64.0f;
                // The smallest strike at least as big, else the biggest.
                if ((ppem >= size && (bestPpem < size || ppem < bestPpem)) ||
                    (bestPpem < size && ppem > bestPpem))
                    best = i;
            }
            lib().FT_Select_Size(ft, best);
            scale = size / (float(ft->available_sizes[best].y_ppem) / 64.0f);
        } else {
            lib().FT_Set_Char_Size(ft, 0, FT_F26Dot6(std::lround(size * 64)), 72, 72);
            scale = 1;
        }
        lib().hb_ft_font_changed(hb);
    }
};

/// Code points a font need not have for its cluster: joiners, variation selectors, tags.
bool ignorable(char32_t cp) {
    return (cp >= 0x200B && cp <= 0x200F) || (cp >= 0xFE00 && cp <= 0xFE0F) ||
           (cp >= 0xE0000 && cp <= 0xE0FFF) || cp == 0x2060 || cp == 0xFEFF;
}

struct Cluster {
    size_t begin, end;  // code point indices
    Face* face;
    FriBidiLevel level;
    hb_script_t script;
};

struct Run {
    size_t begin, end;
    Face* face;
    FriBidiLevel level;
    hb_script_t script;
};

struct Placed {
    int x, y;  // top-left corner in the line, y down from the baseline
    int w, h;
    std::vector<uint8_t> rgba;  // premultiplied
};

/// Box-filters a premultiplied picture down (or up) by `scale`.
std::vector<uint8_t> resample(const std::vector<uint8_t>& src, int sw, int sh, float scale, int& dw,
                              int& dh) {
    dw = std::max(1, int(std::lround(float(sw) * scale)));
    dh = std::max(1, int(std::lround(float(sh) * scale)));
    std::vector<uint8_t> out(size_t(dw) * size_t(dh) * 4, 0);
    const float fx = float(sw) / float(dw), fy = float(sh) / float(dh);
    for (int y = 0; y < dh; ++y) {
        const float y0 = float(y) * fy, y1 = y0 + fy;
        for (int x = 0; x < dw; ++x) {
            const float x0 = float(x) * fx, x1 = x0 + fx;
            float acc[4] = {0, 0, 0, 0}, area = 0;
            for (int sy = int(y0); sy < sh && float(sy) < y1; ++sy) {
                const float wy = std::min(y1, float(sy + 1)) - std::max(y0, float(sy));
                for (int sx = int(x0); sx < sw && float(sx) < x1; ++sx) {
                    const float w = wy * (std::min(x1, float(sx + 1)) - std::max(x0, float(sx)));
                    const uint8_t* p = &src[(size_t(sy) * size_t(sw) + size_t(sx)) * 4];
                    for (int k = 0; k < 4; ++k) acc[k] += float(p[k]) * w;
                    area += w;
                }
            }
            uint8_t* o = &out[(size_t(y) * size_t(dw) + size_t(x)) * 4];
            for (int k = 0; k < 4; ++k)
                o[k] = area > 0 ? uint8_t(std::clamp(std::lround(acc[k] / area), 0L, 255L)) : 0;
        }
    }
    return out;
}

}  // namespace

struct FtShaper::Impl {
    Fallbacks listFallbacks;
    std::vector<std::string> fallbacks;
    bool listed = false;
    SystemFonts system;
    FT_Library library = nullptr;
    bool libFailed = false;
    std::map<std::string, std::unique_ptr<Face>> faces;  // by "path#index"; null: cannot be opened
    std::vector<Face*> systemFaces;                      // found on the machine so far, in order
    std::map<std::u32string, bool> systemMisses;         // clusters the machine has no font for
    int missing = 0;                                     // notdef glyphs in the last text
    // Bitmap glyphs scaled to a size (emoji): by face, glyph, size and colour.
    struct Scaled {
        int w, h;
        float left, top;
        std::vector<uint8_t> rgba;
    };
    std::map<std::tuple<Face*, unsigned, float, uint32_t>, Scaled> scaled;

    ~Impl() {
        faces.clear();
        if (library) lib().FT_Done_FreeType(library);
    }

    Face* open(const std::string& path, int index) {
        if (path.empty()) return nullptr;
        const std::string key = path + "#" + std::to_string(index);
        if (auto it = faces.find(key); it != faces.end()) return it->second.get();
        if (!library && !libFailed && lib().FT_Init_FreeType(&library) != 0) {
            libFailed = true;
            eng::log("text: FreeType cannot start");
        }
        std::unique_ptr<Face> face;
        FT_Face ft = nullptr;
        if (library && lib().FT_New_Face(library, path.c_str(), index, &ft) == 0) {
            face = std::make_unique<Face>();
            face->ft = ft;
            face->bitmapOnly = !FT_IS_SCALABLE(ft) && ft->num_fixed_sizes > 0;
            face->hb = lib().hb_ft_font_create_referenced(ft);
            lib().hb_ft_font_set_load_flags(face->hb, FT_LOAD_COLOR | FT_LOAD_NO_HINTING);
        } else {
            eng::log("text: font \"%s\" cannot be opened", path.c_str());
        }
        return (faces[key] = std::move(face)).get();
    }

    static bool covers(const Face* f, const std::u32string& cps) {
        if (!f) return false;
        for (char32_t cp : cps)
            if (!ignorable(cp) && !f->has(cp)) return false;
        return true;
    }

    /// The font for one cluster: the game font, the bundled fallbacks, fonts of the machine.
    Face* faceFor(const std::u32string& cps, Face* game) {
        if (covers(game, cps)) return game;
        if (!listed && listFallbacks) fallbacks = listFallbacks();
        listed = true;
        for (const std::string& path : fallbacks)
            if (Face* f = open(path, 0); covers(f, cps)) return f;
        for (Face* f : systemFaces)
            if (covers(f, cps)) return f;
        if (system && !systemMisses.count(cps)) {
            std::u32string needed;
            for (char32_t cp : cps)
                if (!ignorable(cp)) needed.push_back(cp);
            std::string path;
            int index = 0;
            if (!needed.empty() && system(needed, path, index)) {
                Face* f = open(path, index);
                if (covers(f, cps)) {
                    if (std::find(systemFaces.begin(), systemFaces.end(), f) == systemFaces.end())
                        systemFaces.push_back(f);
                    return f;
                }
            }
            systemMisses[cps] = true;
        }
        // None has all of it: the first with the base character, else the game font's boxes.
        const std::u32string base(1, cps.front());
        for (const std::string& path : fallbacks)
            if (Face* f = open(path, 0); covers(f, base)) return f;
        return game;
    }
};

FtShaper::FtShaper(Fallbacks fallbacks, SystemFonts system) : impl_(std::make_unique<Impl>()) {
    impl_->listFallbacks = std::move(fallbacks);
    impl_->system = std::move(system);
}

FtShaper::~FtShaper() = default;

int FtShaper::lastMissing() const { return impl_->missing; }

eng::Texture* FtShaper::render(const std::string& utf8, const std::string& fontPath, float size,
                               eng::Color3B color, bool rightToLeft) {
    if (!textLibs()) return nullptr;  // the text box draws with the labels' renderer then
    if (!(size > 0) || !std::isfinite(size)) size = 1;
    // Code points, and where each grapheme cluster starts.
    std::u32string cps;
    std::vector<size_t> clusterStarts;
    // As in the text box: a character takes at most kMaxMarks code points after its first, and
    // the text at most kMaxCodePoints; what is beyond is not drawn.
    for (size_t i = 0; i < utf8.size() && cps.size() < kMaxCodePoints;) {
        const size_t end = eng::grapheme::nextBoundary(utf8, i);
        clusterStarts.push_back(cps.size());
        char32_t cp;
        int inCluster = 0;
        for (size_t k = i; k < end && inCluster <= eng::TextBox::kMaxMarks;) {
            k += eng::utf8::decode(utf8, k, cp);
            if (cp >= 0x20 && cp != 0x7F) cps.push_back(cp), ++inCluster;
        }
        i = end;
    }
    clusterStarts.push_back(cps.size());
    impl_->missing = 0;
    if (cps.empty()) return nullptr;

    // Bidirectional levels of a paragraph in the direction asked for.
    const FriBidiStrIndex n = FriBidiStrIndex(cps.size());
    std::vector<FriBidiChar> chars(cps.begin(), cps.end());
    std::vector<FriBidiCharType> types(cps.size());
    std::vector<FriBidiBracketType> brackets(cps.size());
    std::vector<FriBidiLevel> levels(cps.size(), 0);
    lib().fribidi_get_bidi_types(chars.data(), n, types.data());
    lib().fribidi_get_bracket_types(chars.data(), n, types.data(), brackets.data());
    FriBidiParType base = rightToLeft ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
    if (!lib().fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base, levels.data()))
        std::fill(levels.begin(), levels.end(), FriBidiLevel(rightToLeft ? 1 : 0));

    Face* game = impl_->open(fontPath, 0);
    std::vector<Cluster> clusters;
    for (size_t c = 0; c + 1 < clusterStarts.size(); ++c) {
        const size_t b = clusterStarts[c], e = clusterStarts[c + 1];
        if (b == e) continue;
        const std::u32string part = cps.substr(b, e - b);
        hb_script_t script = HB_SCRIPT_COMMON;
        for (char32_t cp : part) {
            hb_script_t s = lib().hb_unicode_script(lib().hb_unicode_funcs_get_default(), cp);
            if (s != HB_SCRIPT_COMMON && s != HB_SCRIPT_INHERITED && s != HB_SCRIPT_UNKNOWN) {
                script = s;
                break;
            }
        }
        clusters.push_back({b, e, impl_->faceFor(part, game), levels[b], script});
    }
    // Runs of one font, one direction and one script (common characters join their neighbours).
    std::vector<Run> runs;
    for (const Cluster& c : clusters) {
        if (!runs.empty()) {
            Run& r = runs.back();
            const bool sameScript =
                c.script == HB_SCRIPT_COMMON || r.script == HB_SCRIPT_COMMON || c.script == r.script;
            if (r.face == c.face && r.level == c.level && sameScript) {
                r.end = c.end;
                if (r.script == HB_SCRIPT_COMMON) r.script = c.script;
                continue;
            }
        }
        runs.push_back({c.begin, c.end, c.face, c.level, c.script});
    }
    // Visual order: from the highest level down to the lowest odd one, reverse every stretch
    // of runs at that level or above.
    int top = 0, lowestOdd = 1000;
    for (const Run& r : runs) {
        top = std::max(top, int(r.level));
        if (r.level % 2) lowestOdd = std::min(lowestOdd, int(r.level));
    }
    for (int lvl = top; lvl >= lowestOdd && lvl > 0; --lvl) {
        for (size_t i = 0; i < runs.size();) {
            if (runs[i].level < lvl) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < runs.size() && runs[j].level >= lvl) ++j;
            std::reverse(runs.begin() + long(i), runs.begin() + long(j));
            i = j;
        }
    }

    // Shape and draw every glyph, in pixels with y down from the baseline.
    std::vector<Placed> placed;
    float pen = 0, ascent = 0, descent = 0;
    hb_buffer_t* buf = lib().hb_buffer_create();
    // Glyphs farther than this from the line (marks stacked on marks) are not drawn.
    const float reach = (kReach + 1.5f) * size;
    for (const Run& run : runs) {
        Face* face = run.face;
        if (!face) continue;
        face->setSize(size);
        const FT_Size_Metrics& m = face->ft->size->metrics;
        ascent = std::max(ascent, float(m.ascender) / 64.0f * face->scale);
        descent = std::max(descent, -float(m.descender) / 64.0f * face->scale);
        lib().hb_buffer_clear_contents(buf);
        lib().hb_buffer_add_utf32(buf, reinterpret_cast<const uint32_t*>(cps.data()), int(cps.size()),
                                  unsigned(run.begin), int(run.end - run.begin));
        lib().hb_buffer_set_direction(buf, run.level % 2 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        lib().hb_buffer_set_script(buf, run.script == HB_SCRIPT_COMMON ? HB_SCRIPT_LATIN : run.script);
        lib().hb_buffer_set_language(buf, lib().hb_language_get_default());
        lib().hb_shape(face->hb, buf, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* info = lib().hb_buffer_get_glyph_infos(buf, &count);
        const hb_glyph_position_t* pos = lib().hb_buffer_get_glyph_positions(buf, &count);
        for (unsigned k = 0; k < count; ++k) {
            if (info[k].codepoint == 0) ++impl_->missing;
            const float gx = pen + float(pos[k].x_offset) / 64.0f * face->scale;
            const float gy = -float(pos[k].y_offset) / 64.0f * face->scale;
            pen += float(pos[k].x_advance) / 64.0f * face->scale;
            if (std::fabs(gy) > reach || gx > float(kMaxSide)) continue;  // off the picture
            const auto key = std::make_tuple(face, info[k].codepoint, size,
                                             uint32_t(color.r) << 16 | uint32_t(color.g) << 8 | color.b);
            if (face->scale != 1) {
                if (auto it = impl_->scaled.find(key); it != impl_->scaled.end()) {
                    const Impl::Scaled& c = it->second;
                    placed.push_back({int(std::lround(std::floor(gx) + (gx - std::floor(gx)) + c.left)),
                                      int(std::lround(gy + c.top)), c.w, c.h, c.rgba});
                    continue;
                }
            }
            FT_Int32 flags = FT_LOAD_COLOR | FT_LOAD_NO_HINTING;
            if (lib().FT_Load_Glyph(face->ft, info[k].codepoint, flags) != 0) continue;
            FT_GlyphSlot slot = face->ft->glyph;
            float whole = std::floor(gx), shift = gx - whole;
            if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
                lib().FT_Outline_Translate(&slot->outline, FT_Pos(std::lround(shift * 64)), 0);
                shift = 0;
            }
            if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
                lib().FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
                continue;
            const FT_Bitmap& bm = slot->bitmap;
            if (bm.width == 0 || bm.rows == 0) continue;
            Placed p;
            p.w = int(bm.width);
            p.h = int(bm.rows);
            if (size_t(p.w) * size_t(p.h) > kMaxPixels) continue;
            p.rgba.assign(size_t(p.w) * size_t(p.h) * 4, 0);
            const int grays = std::max(1, bm.num_grays - 1);
            for (int y = 0; y < p.h; ++y) {
                const unsigned char* row = bm.buffer + long(y) * bm.pitch;
                for (int x = 0; x < p.w; ++x) {
                    uint8_t* o = &p.rgba[(size_t(y) * size_t(p.w) + size_t(x)) * 4];
                    if (bm.pixel_mode == FT_PIXEL_MODE_BGRA) {  // premultiplied
                        o[0] = row[x * 4 + 2];
                        o[1] = row[x * 4 + 1];
                        o[2] = row[x * 4];
                        o[3] = row[x * 4 + 3];
                    } else {
                        const int a = bm.pixel_mode == FT_PIXEL_MODE_MONO
                                          ? ((row[x / 8] >> (7 - x % 8)) & 1) * 255
                                          : std::min(255, row[x] * 255 / grays);
                        o[0] = uint8_t((color.r * a + 127) / 255);
                        o[1] = uint8_t((color.g * a + 127) / 255);
                        o[2] = uint8_t((color.b * a + 127) / 255);
                        o[3] = uint8_t(a);
                    }
                }
            }
            float left = float(slot->bitmap_left), topY = -float(slot->bitmap_top);
            if (face->scale != 1) {
                int dw, dh;
                p.rgba = resample(p.rgba, p.w, p.h, face->scale, dw, dh);
                p.w = dw;
                p.h = dh;
                left *= face->scale;
                topY *= face->scale;
                if (impl_->scaled.size() >= 256) impl_->scaled.clear();
                impl_->scaled[key] = {p.w, p.h, left, topY, p.rgba};
            }
            p.x = int(std::lround(whole + shift + left));
            p.y = int(std::lround(gy + topY));
            placed.push_back(std::move(p));
        }
    }
    lib().hb_buffer_destroy(buf);

    // The line: as wide as the pen went and the ink reaches, as high as the fonts' lines.
    int inkLeft = 0, inkRight = int(std::ceil(pen));
    int inkTop = -int(std::ceil(ascent)), inkBottom = int(std::ceil(descent));
    for (const Placed& p : placed) {
        inkLeft = std::min(inkLeft, p.x);
        inkRight = std::max(inkRight, p.x + p.w);
        inkTop = std::min(inkTop, p.y);
        inkBottom = std::max(inkBottom, p.y + p.h);
    }
    // At most a few line heights tall, and within the pixel budget: checked before allocating.
    inkTop = std::max(inkTop, -int(std::ceil(ascent + kReach * size)));
    inkBottom = std::min(inkBottom, int(std::ceil(descent + kReach * size)));
    const int h = std::min(kMaxSide, inkBottom - inkTop);
    if (h <= 0) return nullptr;
    const int w = int(std::min<size_t>(
        {size_t(kMaxSide), kMaxPixels / size_t(h), size_t(std::max(0, inkRight - inkLeft))}));
    if (w <= 0) return nullptr;
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4, 0);  // premultiplied, then straight
    for (const Placed& p : placed) {
        for (int y = 0; y < p.h; ++y) {
            const int ty = p.y - inkTop + y;
            if (ty < 0 || ty >= h) continue;
            for (int x = 0; x < p.w; ++x) {
                const int tx = p.x - inkLeft + x;
                if (tx < 0 || tx >= w) continue;
                const uint8_t* src = &p.rgba[(size_t(y) * size_t(p.w) + size_t(x)) * 4];
                uint8_t* d = &rgba[(size_t(ty) * size_t(w) + size_t(tx)) * 4];
                const int keep = 255 - src[3];
                for (int k = 0; k < 4; ++k) d[k] = uint8_t(std::min(255, src[k] + (d[k] * keep + 127) / 255));
            }
        }
    }
    const uint8_t plain[3] = {color.r, color.g, color.b};  // no dark fringe where it blends
    for (size_t i = 0; i < rgba.size(); i += 4) {
        const int a = rgba[i + 3];
        int straight[3];
        // 8 bits of a faint pixel hold its colour to about 255 / alpha: one that close to the
        // text colour is the text colour.
        const int slack = a > 0 ? (254 + a) / a + 1 : 255;
        bool text = true;
        for (int k = 0; k < 3; ++k) {
            straight[k] = a > 0 ? std::min(255, (rgba[i + size_t(k)] * 255 + a / 2) / a) : plain[k];
            text = text && std::abs(straight[k] - plain[k]) <= slack;
        }
        for (int k = 0; k < 3; ++k) rgba[i + size_t(k)] = uint8_t(text ? plain[k] : straight[k]);
    }
    return eng::Texture::createWithPixels(w, h, std::move(rgba));
}

std::vector<std::string> bundledFallbacks() {
    std::vector<std::string> out;
    std::vector<uint8_t> bytes;
    if (!eng::assets::read("fonts/fallback/order.txt", bytes)) return out;
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const std::string path = eng::assets::fullPath("fonts/fallback/" + line);
        if (!path.empty()) out.push_back(path);
    }
    return out;
}

}  // namespace shaping
