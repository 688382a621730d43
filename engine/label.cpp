// SPDX-License-Identifier: MIT
#include "label.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <system_error>

#include "assets.h"
#include "log.h"
#include "renderer.h"
#include "text_shaper.h"
#include "texture.h"
#include "utf8.h"

namespace eng {

namespace fonts {
namespace {

namespace fs = std::filesystem;

constexpr const char* kAliasFile = "fonts/aliases.txt";
// Caps both sides of a label bitmap, so a very long text gets a cut-off texture instead of an
// oversized one; rasterise() skips the pixels that fall outside.
constexpr int kMaxTextureSide = 16384;

// `info` keeps a pointer into `data`, so the bytes must stay alive and unmoved for as long as the
// font is used. loadFont() therefore holds each Font behind a unique_ptr.
struct Font {
    std::vector<uint8_t> data;
    stbtt_fontinfo info{};
};

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

std::string lower(std::string s) {
    // The cast matters: a byte of 0x80 or above is negative where char is signed, and tolower is
    // undefined for such values.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

/// The alias table of the current asset root, read again when the file changes.
struct AliasTable {
    std::string path;
    unsigned generation = 0;
    std::map<std::string, std::string> byName;  // lower-case name -> file
    std::string fallback;
};

// The returned table is shared and is overwritten in place once assets::generation() has changed,
// so references into it should not be kept across calls. A missing alias file also counts as
// loaded: the empty table is kept until the generation changes again.
const AliasTable& aliases() {
    static AliasTable table;
    static bool loaded = false;
    if (loaded && table.generation == assets::generation()) return table;
    loaded = true;
    std::string path = assets::fullPath(kAliasFile);
    table = AliasTable{path, assets::generation(), {}, {}};
    if (path.empty()) return table;
    std::istringstream in(assets::readText(kAliasFile));
    std::string line;
    while (std::getline(in, line)) {
        // Everything from '#' on is dropped before the '=' is looked for, so "Arial = a.ttf #
        // note" maps "arial" to "a.ttf", and a line that is only a comment is skipped for want of
        // '='. When a name appears twice, the later line wins.
        if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string name = trim(line.substr(0, eq)), file = trim(line.substr(eq + 1));
        if (name.empty() || file.empty()) continue;
        if (lower(name) == "default")
            table.fallback = file;
        else
            table.byName[lower(name)] = file;
    }
    return table;
}

std::string defaultPath() {
    const AliasTable& t = aliases();
    return t.fallback.empty() ? std::string() : assets::fullPath("fonts/" + t.fallback);
}

// Fonts stay cached by path for the life of the process, so the returned pointer, and any
// stbtt_fontinfo taken from it, remains valid. A failure is cached as null too, so a bad file is
// read and logged only once.
const Font* loadFont(const std::string& path) {
    static std::map<std::string, std::unique_ptr<Font>> cache;
    if (path.empty()) return nullptr;
    auto it = cache.find(path);
    if (it != cache.end()) return it->second.get();
    auto font = std::make_unique<Font>();
    assets::readPath(path, font->data);
    // An empty file is given offset -1 by hand, so the parser is never handed a null or empty
    // buffer. Index 0 picks the first font when the file is a collection.
    int offset = font->data.empty() ? -1 : stbtt_GetFontOffsetForIndex(font->data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&font->info, font->data.data(), offset)) {
        eng::log("font \"%s\" cannot be loaded", path.c_str());
        font.reset();
    }
    return (cache[path] = std::move(font)).get();
}

struct Line {
    std::vector<int> glyphs;
    std::vector<float> x;  // pen position of each glyph
    float width = 0;
};

}  // namespace

// The order decides which file wins: the alias, then the name as an asset path, then the name
// under fonts/, then the default font. An alias whose file is missing falls through to the later
// steps. The result is empty when even the default is absent, which loadFont() answers with null.
std::string resolve(const std::string& nameOrFile) {
    const AliasTable& t = aliases();
    if (auto it = t.byName.find(lower(nameOrFile)); it != t.byName.end()) {
        std::string p = assets::fullPath("fonts/" + it->second);
        if (!p.empty()) return p;
    }
    for (const std::string& candidate : {nameOrFile, "fonts/" + nameOrFile}) {
        std::string p = assets::fullPath(candidate);
        if (!p.empty()) return p;
    }
    return defaultPath();
}

// Uses the same font choice, and skips the same control characters, as layoutText(), so the answer
// matches what would really be drawn. An empty text counts as covered if a font loads.
bool covers(const std::string& text, const std::string& fontName) {
    const Font* font = loadFont(resolve(fontName));
    if (!font) font = loadFont(defaultPath());
    if (!font) return false;
    char32_t cp;
    for (size_t i = 0; i < text.size();) {
        i += utf8::decode(text, i, cp);
        if (cp < 0x20 || cp == 0x7F) continue;
        // Glyph index 0 is the font's "missing glyph" shape, so it means the code point has no
        // glyph of its own.
        if (stbtt_FindGlyphIndex(&font->info, int(cp)) == 0) return false;
    }
    return true;
}

size_t utf8Length(const std::string& s) {
    size_t n = 0;
    char32_t cp;
    for (size_t i = 0; i < s.size(); i += utf8::decode(s, i, cp)) ++n;
    return n;
}

namespace {

/// Where every glyph of a text goes, and the size of its bitmap.
struct Layout {
    const stbtt_fontinfo* info = nullptr;
    float scale = 0, lineHeight = 0;
    int ascent = 0;
    std::vector<Line> lines;
    int w = 0, h = 0;
};

// Measures without drawing; measureText() and renderText() both go through here, which is why the
// measured size equals the texture's size. `out` is written only on success, and its `info` points
// into the font cache.
bool layoutText(const std::string& text, const std::string& fontName, float size, Layout& out) {
    const Font* font = loadFont(resolve(fontName));
    if (!font) font = loadFont(defaultPath());
    if (!font) return false;
    const stbtt_fontinfo* info = &font->info;
    // Written as a negation so that NaN is caught along with zero and negative sizes; all of them,
    // and infinity, become 1.
    if (!(size > 0) || !std::isfinite(size)) size = 1;
    const float scale = stbtt_ScaleForMappingEmToPixels(info, size);
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(info, &ascent, &descent, &lineGap);
    // The descent is negative in font units, so subtracting it adds to the height: ascent 800,
    // descent -200, gap 0 at scale 0.02 give a line of 20 pixels.
    const float lineHeight = float(ascent - descent + lineGap) * scale;

    // Starts with one line, so an empty text still has the height of a line, with width 0. A
    // trailing '\n' likewise adds an empty line.
    std::vector<Line> lines(1);
    int prev = -1;
    char32_t cp;
    for (size_t i = 0; i < text.size();) {
        i += utf8::decode(text, i, cp);
        if (cp == '\n') {
            lines.emplace_back();
            prev = -1;
            continue;
        }
        if (cp < 0x20 || cp == 0x7F) continue;
        Line& line = lines.back();
        int g = stbtt_FindGlyphIndex(info, int(cp));
        // Kerning moves the pen before the glyph's position is recorded. With advances 10 and 12
        // and a kern of -1, the glyphs stand at 0 and 9 and the line is 21 wide. `prev` goes back
        // to -1 at a line break so that no kerning reaches across lines.
        if (prev >= 0) line.width += scale * float(stbtt_GetGlyphKernAdvance(info, prev, g));
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(info, g, &advance, &bearing);
        line.glyphs.push_back(g);
        line.x.push_back(line.width);
        line.width += scale * float(advance);
        prev = g;
    }

    float maxWidth = 0;
    for (const Line& l : lines) maxWidth = std::max(maxWidth, l.width);
    out.info = info;
    out.scale = scale;
    out.lineHeight = lineHeight;
    out.ascent = ascent;
    out.w = std::min(kMaxTextureSide, int(std::ceil(maxWidth)));
    out.h = std::min(kMaxTextureSide, int(std::ceil(lineHeight * float(lines.size()))));
    out.lines = std::move(lines);
    return true;
}

// Adds up glyph coverage in one 8-bit plane, then expands it to RGBA. Alignment works within the
// width of the widest line, so it changes nothing in a single line beyond the rounding up of the
// width.
Texture* rasterise(const Layout& layout, TextHAlignment align) {
    const stbtt_fontinfo* info = layout.info;
    const float scale = layout.scale, lineHeight = layout.lineHeight;
    const int w = layout.w, h = layout.h, ascent = layout.ascent;
    std::vector<uint8_t> coverage(size_t(w) * size_t(h), 0);
    std::vector<unsigned char> glyph;
    for (size_t li = 0; li < layout.lines.size(); ++li) {
        const Line& line = layout.lines[li];
        float left = 0;
        if (align == TextHAlignment::Center) left = (float(w) - line.width) * 0.5f;
        if (align == TextHAlignment::Right) left = float(w) - line.width;
        const int baseline = int(std::floor(lineHeight * float(li) + float(ascent) * scale + 0.5f));
        for (size_t k = 0; k < line.glyphs.size(); ++k) {
            const float pen = left + line.x[k];
            // The pen is split into a whole pixel and a fraction that is passed to the glyph
            // renderer, so spacing is not rounded letter by letter: 12.25 becomes pixel 12 with
            // shift 0.25. floor keeps the shift between 0 and 1 for negative pens as well.
            const float whole = std::floor(pen), shift = pen - whole;
            int x0, y0, x1, y1;
            stbtt_GetGlyphBitmapBoxSubpixel(info, line.glyphs[k], scale, scale, shift, 0, &x0, &y0, &x1, &y1);
            const int gw = x1 - x0, gh = y1 - y0;
            // Glyphs without ink, such as the space, have an empty box; their advance is already
            // in the positions of the glyphs after them.
            if (gw <= 0 || gh <= 0) continue;
            glyph.assign(size_t(gw) * size_t(gh), 0);
            stbtt_MakeGlyphBitmapSubpixel(info, glyph.data(), gw, gh, gw, scale, scale, shift, 0,
                                          line.glyphs[k]);
            // y0 is measured from the baseline with y growing downwards, so it is negative for the
            // parts above it. The box may stick out of the bitmap at the edges, hence the bounds
            // checks below.
            const int ox = int(whole) + x0, oy = baseline + y0;
            for (int gy = 0; gy < gh; ++gy) {
                const int y = oy + gy;
                if (y < 0 || y >= h) continue;
                for (int gx = 0; gx < gw; ++gx) {
                    const int x = ox + gx;
                    if (x < 0 || x >= w) continue;
                    uint8_t& c = coverage[size_t(y) * size_t(w) + size_t(x)];
                    // Neighbouring glyphs can overlap, so coverage is summed and held at 255; 200
                    // + 100 would otherwise wrap round to 44.
                    c = uint8_t(std::min(255, c + glyph[size_t(gy) * size_t(gw) + size_t(gx)]));
                }
            }
        }
    }
    std::vector<uint8_t> rgba(coverage.size() * 4);
    for (size_t i = 0; i < coverage.size(); ++i) {
        // Even fully transparent pixels are white, so filtering at a glyph's edge blends only
        // alpha and brings in no dark fringe.
        rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 255;
        rgba[i * 4 + 3] = coverage[i];
    }
    return Texture::createWithPixels(w, h, std::move(rgba));
}

// --- the labels' atlas -----------------------------------------------------------------------
//
// Label bitmaps of one font and size share 512 x 512 pages, packed in shelves with a border of
// copied edge texels (so GPU filtering at a label's edge sees what clamping would), and one text
// is rasterised once however many labels show it. A page whose labels are all gone is dropped
// when a screen is left or when its font and size need room.

constexpr int kPageSide = 512;

// Holds one reference to the page and one to each region. There is no destructor, so a vector can
// move these structs about without touching the counts; drop() must run before an entry is erased.
// Room is never reclaimed piece by piece, only by dropping the whole page.
struct AtlasPage {
    Texture* page = nullptr;
    int shelfX = 0, shelfY = 0, shelfH = 0;
    std::map<std::string, Texture*> regions;  // by alignment and text; held

    bool unused() const {
        // A count of 1 means that only the atlas's own reference is left. A page without regions
        // also counts as unused.
        return std::all_of(regions.begin(), regions.end(),
                           [](const auto& r) { return r.second->referenceCount() == 1; });
    }
    void drop() {
        for (auto& [key, region] : regions) region->release();
        regions.clear();
        if (page) page->release();
        page = nullptr;
    }
    /// Room for a w x h bitmap and its border; false when the page is full.
    bool place(int w, int h, int& x, int& y) {
        // The border adds a texel on every side, and x, y give the bitmap's corner inside it. On
        // an empty page a 100 x 20 bitmap lands at (1, 1) and leaves shelfX 102 and shelfH 22; one
        // 420 wide then needs 422, does not fit in 512, and starts a shelf at 22, landing at (1,
        // 23).
        const int bw = w + 2, bh = h + 2;
        if (shelfX + bw > kPageSide) {
            shelfY += shelfH;
            shelfX = shelfH = 0;
        }
        if (shelfY + bh > kPageSide) return false;
        x = shelfX + 1;
        y = shelfY + 1;
        shelfX += bw;
        shelfH = std::max(shelfH, bh);
        return true;
    }
};

std::map<std::string, std::vector<AtlasPage>>& atlas() {
    static auto* pages = new std::map<std::string, std::vector<AtlasPage>>();  // lives to the end
    return *pages;
}

/// The bitmap with its edge texels copied once around it.
std::vector<uint8_t> withBorder(const Texture* t) {
    const int w = t->width(), h = t->height(), bw = w + 2, bh = h + 2;
    const PixelData src = t->pixels();
    std::vector<uint8_t> out(size_t(bw) * size_t(bh) * 4);
    for (int y = 0; y < bh; ++y) {
        // Clamping maps the outer rows and columns to the nearest real texel: for h = 3, rows 0 to
        // 4 read source rows 0, 0, 1, 2, 2. The bitmap must be at least 1 x 1, which atlasText()
        // checks before calling.
        const int sy = std::clamp(y - 1, 0, h - 1);
        for (int x = 0; x < bw; ++x) {
            const int sx = std::clamp(x - 1, 0, w - 1);
            std::memcpy(&out[(size_t(y) * size_t(bw) + size_t(x)) * 4],
                        src.data() + (size_t(sy) * size_t(w) + size_t(sx)) * 4, 4);
        }
    }
    return out;
}

}  // namespace

Texture* renderText(const std::string& text, const std::string& fontName, float size, TextHAlignment align) {
    Layout layout;
    if (!layoutText(text, fontName, size, layout)) return nullptr;
    return rasterise(layout, align);
}

Size measureText(const std::string& text, const std::string& fontName, float size, bool& found) {
    Layout layout;
    found = layoutText(text, fontName, size, layout);
    return found ? Size{float(layout.w), float(layout.h)} : Size{};
}

// Pages are dropped first and erased second, since drop() marks them with a null `page`. The map's
// entries stay even when their vectors become empty, so the reference to a vector that atlasText()
// holds across this call remains valid.
void releaseUnusedText() {
    for (auto& [key, pages] : atlas()) {
        for (AtlasPage& p : pages)
            if (p.unused()) p.drop();
        pages.erase(std::remove_if(pages.begin(), pages.end(), [](const AtlasPage& p) { return !p.page; }),
                    pages.end());
    }
}

// Looks for the text in every page of its font and size, and only rasterises when none has it. The
// result is not retained for the caller, so a label that keeps it must retain it, and that
// reference is also what stops the page from being dropped.
Texture* atlasText(const std::string& text, const std::string& fontName, float size, TextHAlignment align) {
    char sizeKey[32];
    // "%a" prints the float exactly in hexadecimal, so two sizes that differ only slightly never
    // share a key.
    std::snprintf(sizeKey, sizeof sizeKey, "%a", double(size));
    // By the font file renderText uses, so a name that now means another file gets its own page.
    std::string fontPath = resolve(fontName);
    if (!loadFont(fontPath)) fontPath = defaultPath();
    std::vector<AtlasPage>& pages = atlas()[fontPath + '\n' + sizeKey];
    // One digit for the alignment goes before the text, so centred "Hi" is "1Hi". Alignment has to
    // be in the key because it changes the pixels of a text with several lines.
    const std::string key = std::string(1, char('0' + int(align))) + text;
    for (AtlasPage& p : pages)
        if (auto it = p.regions.find(key); it != p.regions.end()) return it->second;

    Texture* bitmap = renderText(text, fontName, size, align);
    if (!bitmap) return nullptr;
    const int w = bitmap->width(), h = bitmap->height();
    // With the border, the largest bitmap that fits is 510 x 510. Anything larger is returned
    // without being recorded, so equal large texts are each rasterised anew.
    if (w <= 0 || h <= 0 || w + 2 > kPageSide || h + 2 > kPageSide) return bitmap;  // a texture of its own

    int x = 0, y = 0;
    // Only the newest page takes new bitmaps; older ones are still searched for texts they already
    // hold.
    if (pages.empty() || !pages.back().place(w, h, x, y)) {
        releaseUnusedText();
        Texture* page = Texture::createWithPixels(kPageSide, kPageSide,
                                                  std::vector<uint8_t>(size_t(kPageSide) * kPageSide * 4, 0));
        if (!page) return bitmap;
        page->retain();
        pages.push_back(AtlasPage{page, 0, 0, 0, {}});
        // The result needs no check: the page is empty and the size test above guarantees that the
        // bitmap and its border fit.
        pages.back().place(w, h, x, y);
    }
    AtlasPage& p = pages.back();
    const std::vector<uint8_t> bordered = withBorder(bitmap);
    // The bordered copy is written one texel up and left of (x, y), while the region covers only
    // the bitmap itself.
    p.page->writePixels(x - 1, y - 1, w + 2, h + 2, bordered.data());
    Texture* region = Texture::createRegion(p.page, x, y, w, h);
    if (!region) return bitmap;
    region->retain();
    p.regions[key] = region;
    return region;
}

}  // namespace fonts

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float size) {
    Label* l = new (std::nothrow) Label();
    if (!l) return nullptr;
    if (!l->init()) {
        l->release();
        return nullptr;
    }
    // The fields are set directly, so the text is laid out once, after all three are known, and an
    // empty text is laid out too; setString() would return early for it.
    l->text_ = text;
    l->font_ = font;
    l->size_ = size;
    l->rebuild();
    l->autorelease();
    return l;
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float size) {
    return createWithSystemFont(text, fontFile, size);
}

Label::~Label() {
    if (texture_) texture_->release();
}

void Label::setString(const std::string& utf8) {
    if (utf8 == text_) return;
    text_ = utf8;
    rebuild();
}

void Label::setTextColor(Color4B c) {
    // The node colour has no alpha, so the alpha is kept apart and multiplied in by draw().
    // Neither is part of the pixels, so no rebuild is needed, and a later setColor() leaves the
    // alpha as it was.
    Node::setColor({c.r, c.g, c.b});
    textAlpha_ = c.a;
}

void Label::setColor(Color3B c) { Node::setColor(c); }

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    v_ = v;
    // Only the horizontal alignment affects the bitmap, so a change of the vertical one alone
    // costs no rebuild.
    if (h == h_) return;
    h_ = h;
    rebuild();
}

namespace {

// Text the label font cannot draw alone (other scripts, joined or right-to-left letters),
// drawn line by line by the platform's shaper in white, lines aligned as the label asks. In a
// game that reads right to left every line is a right-to-left paragraph, and lines the label
// would align to the left are aligned to the right.
Texture* shapedText(text::Shaper& shaper, const std::string& utf8, const std::string& font, float size,
                    TextHAlignment align) {
    // Returns a texture already retained for the caller, or null when no line gave any pixels.
    // Each line's texture is retained while the others are rendered and released once it has been
    // copied.
    const bool gameRtl = text::rightToLeft();
    if (gameRtl && align == TextHAlignment::Left) align = TextHAlignment::Right;
    std::vector<Texture*> lines;
    int w = 0, h = 0, lineH = 0;
    // "<=" lets a text that ends in '\n' yield its last empty line: "a\n" gives "a" and then "".
    // Empty lines are kept as null so that the lines after them hold their place.
    for (size_t start = 0; start <= utf8.size();) {
        size_t end = utf8.find('\n', start);
        if (end == std::string::npos) end = utf8.size();
        const std::string text = utf8.substr(start, end - start);
        Texture* line = end > start ? shaper.render(text, fonts::resolve(font), size, Color3B{255, 255, 255},
                                                    gameRtl || text::firstStrongIsRightToLeft(text))
                                    : nullptr;
        if (line) {
            line->retain();
            w = std::max(w, line->width());
            lineH = std::max(lineH, line->height());
        }
        lines.push_back(line);
        start = end + 1;
    }
    if (lineH == 0) lineH = int(std::lround(size * 1.2f));
    // Lines follow each other as the label font's do (1.3 em), though a script's fonts may
    // leave more room over and under their letters than that.
    const int pitch = std::min(lineH, int(std::lround(size * 1.3f)));
    h = pitch * (int(lines.size()) - 1) + lineH;
    Texture* out = nullptr;
    if (w > 0) {
        std::vector<uint8_t> px(size_t(w) * size_t(h) * 4, 0);
        for (size_t i = 0; i < px.size(); i += 4) px[i] = px[i + 1] = px[i + 2] = 255;
        for (size_t li = 0; li < lines.size(); ++li) {
            Texture* line = lines[li];
            if (!line) continue;
            const PixelData src = line->pixels();
            const int lw = line->width(), lh = line->height();
            const int x0 = align == TextHAlignment::Left    ? 0
                           : align == TextHAlignment::Right ? w - lw
                                                            : (w - lw) / 2;
            const int y0 = int(li) * pitch + (lineH - lh) / 2;
            // Where lines reach into each other, the more opaque pixel stays.
            for (int y = 0; y < lh && !src.empty(); ++y)
                for (int x = 0; x < lw; ++x) {
                    uint8_t* d = &px[(size_t(y0 + y) * size_t(w) + size_t(x0 + x)) * 4];
                    const uint8_t* s = src.data() + (size_t(y) * size_t(lw) + size_t(x)) * 4;
                    if (s[3] > d[3]) std::memcpy(d, s, 4);
                }
        }
        out = Texture::createWithPixels(w, h, std::move(px));
        if (out) out->retain();
    }
    for (Texture* line : lines)
        if (line) line->release();
    return out;
}

}  // namespace

// Must run after every change that affects the text's size or pixels. It drops the old texture and
// sets the unshrunk content size again, which fitToMaxWidth() starts from.
void Label::rebuild() {
    // Only the size now; the glyphs are rasterised when the label is first drawn.
    if (texture_) texture_->release();
    texture_ = nullptr;
    if (text::Shaper* shaper = text::shaper(); usesShaper_ && shaper && text::needsShaping(text_, font_)) {
        // Shaped text is drawn at once because its size is known only from the finished texture.
        // The reference that shapedText() took becomes the label's own, so there is no retain
        // here, and clearing stale_ keeps draw() from replacing the texture with an atlas one.
        texture_ = shapedText(*shaper, text_, font_, size_, h_);
        setContentSize(texture_ ? texture_->size() : Size{});
        stale_ = false;
        fitToMaxWidth();
        return;
    }
    bool found = false;
    setContentSize(fonts::measureText(text_, font_, size_, found));
    // Without a font the size is empty and nothing is left to make, so draw() returns early.
    stale_ = found;
    fitToMaxWidth();
}

// Expects the natural size in the content size and only ever shrinks it. For 200 x 40 with limits
// 100 and 15, the width gives 0.5, the height would still be 20, so the scale becomes 15 / 40 =
// 0.375 and the label 75 x 15.
void Label::fitToMaxWidth() {
    fitScale_ = 1;
    const Size cs = getContentSize();
    if (maxWidth_ > 0 && cs.width > maxWidth_) fitScale_ = maxWidth_ / cs.width;
    if (maxHeight_ > 0 && cs.height * fitScale_ > maxHeight_) fitScale_ = maxHeight_ / cs.height;
    if (fitScale_ < 1) setContentSize({cs.width * fitScale_, cs.height * fitScale_});
}

void Label::setMaxHeight(float height) {
    if (height == maxHeight_) return;
    maxHeight_ = height;
    // A full rebuild rather than a new fit, because the content size may already be shrunk and the
    // natural size is not stored; raising the limit could not grow the label back otherwise.
    rebuild();
}

void Label::setUsesShaper(bool on) {
    if (on == usesShaper_) return;
    usesShaper_ = on;
    rebuild();
}

void Label::setMaxWidth(float width) {
    if (width == maxWidth_) return;
    maxWidth_ = width;
    rebuild();
}

void Label::draw(Renderer& r, const Affine& world, uint8_t opacity) {
    const Size cs = getContentSize();
    // Adding 127 rounds the product to the nearest value: 128 and 128 give 64, and 255 leaves the
    // other factor unchanged.
    const uint8_t alpha = uint8_t((unsigned(opacity) * textAlpha_ + 127) / 255);
    if (alpha == 0 || !(cs.width > 0) || !(cs.height > 0)) return;
    if (stale_) {
        // Cleared before the attempt, so a failure is not tried again on every frame; the next
        // rebuild() sets it again. Labels that are never visible do not get this far and cost no
        // rasterising.
        stale_ = false;
        texture_ = fonts::atlasText(text_, font_, size_, h_);
        if (texture_) texture_->retain();
    }
    if (!texture_) return;
    const Color3B c = getColor();
    const Color4B tint{c.r, c.g, c.b, alpha};
    // The whole texture is stretched into the content size, which is how the shrinking by
    // fitToMaxWidth() shows without rasterising at another size.
    r.drawRect(texture_, world, cs, tint);
}

}  // namespace eng
