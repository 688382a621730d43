// SPDX-License-Identifier: MIT
#include "particles.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "assets.h"
#include "log.h"
#include "texture.h"
#include "utf8.h"

namespace eng {

// --- .plist reading --------------------------------------------------------------------------

namespace {

// Reads particle settings from an XML property list and runs a particle system from them. The text
// becomes a tree of elements, whose key and value pairs fill a config that is checked before it is
// handed out. A system copies that config, takes a texture and, once entered, is updated each
// frame: update ages and moves the particles and then emits new ones, and draw turns them into one
// batch of triangles. Whether particles are relative or free decides the space they are stored in,
// and update and draw must agree on it.
struct XmlElement {
    std::string name;
    std::string text;  // character data, entities decoded
    std::vector<XmlElement> children;
    int line = 0;
};

/// A small XML reader for property lists: elements, attributes (skipped), text, entities,
/// comments, CDATA, the prolog and a doctype.
class XmlReader {
public:
    // Keeps a reference to the text, so the string must outlive the reader.
    explicit XmlReader(const std::string& s) : s_(s) {}

    // Accepts exactly one root element, with only whitespace, comments, instructions or a doctype
    // around it.
    bool readDocument(XmlElement& root) {
        if (s_.compare(0, 3, "\xEF\xBB\xBF") == 0) i_ = 3;
        if (!skipMisc()) return false;
        if (!peek('<')) return fail("not an XML document");
        if (!readElement(root, 0)) return false;
        if (!skipMisc()) return false;
        if (i_ < s_.size()) return fail("text after the root element");
        return true;
    }
    const std::string& error() const { return error_; }

private:
    // Bounds the recursion of readElement. The root has depth 0, so 65 nested levels pass and the
    // next one is refused.
    static constexpr int kMaxDepth = 64;

    bool fail(const std::string& what) {
        // The first failure is kept, because it names the place where reading really stopped.
        if (error_.empty()) error_ = "line " + std::to_string(line_) + ": " + what;
        return false;
    }
    bool peek(char c) const { return i_ < s_.size() && s_[i_] == c; }
    // compare throws if it starts beyond the end of the string. i_ never goes past the size, and
    // at the end itself the result is simply no match.
    bool starts(const char* p) const { return s_.compare(i_, std::char_traits<char>::length(p), p) == 0; }
    // Text that may hold line breaks has to be consumed through here, or the line numbers in
    // errors drift. readName may step i_ directly because names contain no line break.
    void advance(size_t n) {
        for (size_t k = 0; k < n && i_ < s_.size(); ++k, ++i_)
            if (s_[i_] == '\n') ++line_;
    }
    void skipSpace() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r' || s_[i_] == '\n'))
            advance(1);
    }
    bool skipPast(const char* end, const char* what) {
        size_t at = s_.find(end, i_);
        if (at == std::string::npos) return fail(std::string("unterminated ") + what);
        advance(at + std::char_traits<char>::length(end) - i_);
        return true;
    }
    /// Whitespace, comments, processing instructions and doctype between elements.
    bool skipMisc() {
        for (;;) {
            skipSpace();
            if (starts("<?")) {
                if (!skipPast("?>", "processing instruction")) return false;
            } else if (starts("<!--")) {
                if (!skipPast("-->", "comment")) return false;
            } else if (starts("<!DOCTYPE")) {
                if (!skipPast(">", "doctype")) return false;
            } else {
                return true;
            }
        }
    }
    static bool nameChar(char c) {
        // The cast is needed because isalnum is undefined for negative char values. Bytes from
        // 0x80 up are let through, so names with UTF-8 letters are read whole.
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == ':' ||
               (static_cast<unsigned char>(c) & 0x80);
    }
    bool readName(std::string& out) {
        size_t b = i_;
        while (i_ < s_.size() && nameChar(s_[i_])) ++i_;
        if (i_ == b) return fail("expected a name");
        out = s_.substr(b, i_ - b);
        return true;
    }
    bool readEntity(std::string& out) {
        size_t semi = s_.find(';', i_);
        // Limits the distance from '&' to ';' to 12, so a stray '&' is not paired with a semicolon
        // far along in the text.
        if (semi == std::string::npos || semi - i_ > 12) return fail("bad '&' in text");
        std::string ent = s_.substr(i_ + 1, semi - i_ - 1);
        if (ent == "lt")
            out += '<';
        else if (ent == "gt")
            out += '>';
        else if (ent == "amp")
            out += '&';
        else if (ent == "quot")
            out += '"';
        else if (ent == "apos")
            out += '\'';
        else if (ent.size() > 1 && ent[0] == '#') {
            bool hex = ent[1] == 'x' || ent[1] == 'X';
            const std::string digits = ent.substr(hex ? 2 : 1);
            char* end = nullptr;
            // For "&#x41;" the digits are "41" in base 16, which gives 65, the letter A. Leftover
            // characters, zero and values above the Unicode range are refused below.
            unsigned long cp = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
            if (digits.empty() || *end != '\0' || cp == 0 || cp > 0x10FFFF)
                return fail("bad character reference &" + ent + ";");
            utf8::append(out, char32_t(cp));
        } else {
            return fail("unknown entity &" + ent + ";");
        }
        // i_ has stayed on the '&' until now, so this step covers the whole entity with its
        // semicolon.
        advance(semi + 1 - i_);
        return true;
    }
    // The caller has already seen '<'. Each nested element is read by a recursive call, and all
    // character data directly inside this element is joined into one text, even when children
    // stand between the pieces.
    bool readElement(XmlElement& el, int depth) {
        if (depth > kMaxDepth) return fail("elements nested too deeply");
        el.line = line_;
        advance(1);  // '<'
        if (!readName(el.name)) return false;
        // Attributes are not used by property lists: check their form and skip them.
        for (;;) {
            skipSpace();
            if (starts("/>")) {
                // A self-closed element such as <true/> ends here, with empty text and no
                // children.
                advance(2);
                return true;
            }
            if (peek('>')) {
                advance(1);
                break;
            }
            std::string attr;
            if (!readName(attr)) return false;
            skipSpace();
            if (!peek('=')) return fail("expected '=' after attribute " + attr);
            advance(1);
            skipSpace();
            if (!peek('"') && !peek('\'')) return fail("expected a quoted value for attribute " + attr);
            char q = s_[i_];
            // Looks for the same quote that opened the value, so the other kind of quote and '>'
            // may appear inside it.
            size_t end = s_.find(q, i_ + 1);
            if (end == std::string::npos) return fail("unterminated attribute " + attr);
            advance(end + 1 - i_);
        }
        for (;;) {
            if (i_ >= s_.size()) return fail("<" + el.name + "> is not closed");
            if (starts("</")) {
                advance(2);
                std::string closing;
                if (!readName(closing)) return false;
                if (closing != el.name) return fail("</" + closing + "> closes <" + el.name + ">");
                skipSpace();
                if (!peek('>')) return fail("expected '>'");
                advance(1);
                return true;
            }
            if (starts("<!--")) {
                if (!skipPast("-->", "comment")) return false;
            } else if (starts("<![CDATA[")) {
                // 9 is the length of the opening mark. The content is copied undecoded, so "&amp;"
                // stays five characters here.
                size_t b = i_ + 9, end = s_.find("]]>", b);
                if (end == std::string::npos) return fail("unterminated CDATA");
                el.text += s_.substr(b, end - b);
                advance(end + 3 - i_);
            } else if (starts("<?")) {
                if (!skipPast("?>", "processing instruction")) return false;
            } else if (peek('<')) {
                // The child is filled in place. Recursion adds only to the child's own list, so
                // the reference from back() stays valid throughout.
                el.children.emplace_back();
                if (!readElement(el.children.back(), depth + 1)) return false;
            } else if (peek('&')) {
                if (!readEntity(el.text)) return false;
            } else {
                el.text += s_[i_];
                advance(1);
            }
        }
    }

    const std::string& s_;
    size_t i_ = 0;
    int line_ = 1;
    std::string error_;
};

std::string trimmed(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

enum class Kind { Real, Integer, String, Bool, Color, PositionType };

/// Reads one value of a known key into the config.
class ValueReader {
public:
    ValueReader(const std::string& key, const XmlElement& v, std::string& error)
        : key_(key), v_(v), error_(error) {}

    bool number(double& out) {
        // Whole numbers may be tagged <integer> even where the field is a double.
        if (v_.name != "real" && v_.name != "integer") return wrongType("<real>");
        return parseNumber(out);
    }
    bool integer(int& out) {
        if (v_.name != "integer" && v_.name != "real") return wrongType("<integer>");
        double d = 0;
        if (!parseNumber(d)) return false;
        // The range is tested before the cast, since converting an out-of-range double to int is
        // undefined. "5.0" passes as 5, while "5.5" is refused.
        if (d != std::floor(d) || d < -2147483648.0 || d > 2147483647.0) return bad("is not a whole number");
        out = int(d);
        return true;
    }
    bool boolean(bool& out) {
        if (v_.name != "true" && v_.name != "false") return wrongType("<true/> or <false/>");
        out = v_.name == "true";
        return true;
    }
    bool string(std::string& out) {
        if (v_.name != "string") return wrongType("<string>");
        out = v_.text;
        return true;
    }
    bool color(Color4B& out) {
        std::string s;
        if (!string(s)) return false;
        int c[4], n = 0;
        size_t start = 0;
        // Cuts the text at commas. "255,128,0,255" is read from offsets 0, 4, 8 and 10, and the
        // loop ends when no further comma is found.
        for (;;) {
            size_t comma = s.find(',', start);
            std::string part =
                trimmed(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            char* end = nullptr;
            long value = std::strtol(part.c_str(), &end, 10);
            // The n == 4 test must come before the store below: a fifth component would otherwise
            // be written past the end of c.
            if (part.empty() || *end != '\0' || value < 0 || value > 255 || n == 4)
                return bad("is not \"r,g,b,a\" with components 0-255");
            c[n++] = int(value);
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        if (n != 4) return bad("is not \"r,g,b,a\" with components 0-255");
        out = {uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]), uint8_t(c[3])};
        return true;
    }

private:
    bool bad(const std::string& what) {
        error_ = "line " + std::to_string(v_.line) + ": key '" + key_ + "': value " + what;
        return false;
    }
    bool wrongType(const std::string& expected) {
        error_ = "line " + std::to_string(v_.line) + ": key '" + key_ + "': expected " + expected +
                 ", found <" + v_.name + ">";
        return false;
    }
    bool parseNumber(double& out) {
        std::string t = trimmed(v_.text);
        // strtod sets errno on a range error but does not clear it on success, so an old value
        // would look like a failure.
        errno = 0;
        char* end = nullptr;
        double d = std::strtod(t.c_str(), &end);
        // strtod also accepts "inf" and "nan", which isfinite turns away. The check on end refuses
        // trailing text such as "12px".
        if (t.empty() || *end != '\0' || errno == ERANGE || !std::isfinite(d))
            return bad("'" + t + "' is not a number");
        out = d;
        return true;
    }

    const std::string& key_;
    const XmlElement& v_;
    std::string& error_;
};

bool isPlistType(const std::string& name) {
    static const char* const kTypes[] = {"real", "integer", "string", "true", "false",
                                         "dict", "array",   "data",   "date"};
    return std::find_if(std::begin(kTypes), std::end(kTypes), [&](const char* t) { return name == t; }) !=
           std::end(kTypes);
}

bool readKey(const std::string& key, const XmlElement& v, ParticleConfig& c, bool& known,
             std::string& error) {
    ValueReader r(key, v, error);
    known = true;
    std::string s;
    if (key == "texture") return r.string(c.texture);
    if (key == "maxParticles") return r.integer(c.maxParticles);
    if (key == "duration") return r.number(c.duration);
    if (key == "emissionRate") return r.number(c.emissionRate);
    if (key == "lifetime") return r.number(c.lifetime);
    if (key == "lifetimeVariance") return r.number(c.lifetimeVariance);
    if (key == "angle") return r.number(c.angle);
    if (key == "angleVariance") return r.number(c.angleVariance);
    if (key == "speed") return r.number(c.speed);
    if (key == "speedVariance") return r.number(c.speedVariance);
    if (key == "gravityX") return r.number(c.gravityX);
    if (key == "gravityY") return r.number(c.gravityY);
    if (key == "positionVarianceX") return r.number(c.positionVarianceX);
    if (key == "positionVarianceY") return r.number(c.positionVarianceY);
    if (key == "startSize") return r.number(c.startSize);
    if (key == "startSizeVariance") return r.number(c.startSizeVariance);
    if (key == "endSize") return r.number(c.endSize);
    if (key == "endSizeVariance") return r.number(c.endSizeVariance);
    if (key == "startSpin") return r.number(c.startSpin);
    if (key == "startSpinVariance") return r.number(c.startSpinVariance);
    if (key == "endSpin") return r.number(c.endSpin);
    if (key == "endSpinVariance") return r.number(c.endSpinVariance);
    if (key == "startColor") return r.color(c.startColor);
    if (key == "startColorVariance") return r.color(c.startColorVariance);
    if (key == "endColor") {
        // Records that the file names an end colour. Without the mark, initWithConfig copies the
        // start colour over it.
        c.endColorSet = true;
        return r.color(c.endColor);
    }
    if (key == "endColorVariance") return r.color(c.endColorVariance);
    if (key == "blendAdditive") return r.boolean(c.blendAdditive);
    if (key == "positionType") {
        if (!r.string(s)) return false;
        if (s != "free" && s != "relative") {
            error = "line " + std::to_string(v.line) + ": key 'positionType': \"" + s +
                    "\" is not \"free\" or \"relative\"";
            return false;
        }
        c.relative = s == "relative";
        return true;
    }
    // An unknown key is no error: its value is passed over and the rest of the list is still read.
    known = false;
    return true;
}

}  // namespace

bool parseParticlePlist(const std::string& xml, ParticleConfig& out, std::string& error) {
    error.clear();
    XmlElement root;
    XmlReader reader(xml);
    if (!reader.readDocument(root)) {
        error = "not an XML property list (" + reader.error() + ")";
        return false;
    }
    if (root.name != "plist") {
        error = "not an XML property list (the root element is <" + root.name + ">)";
        return false;
    }
    if (root.children.size() != 1 || root.children[0].name != "dict") {
        error = "line " + std::to_string(root.line) + ": <plist> must hold exactly one <dict>";
        return false;
    }
    // Values are gathered in a local config, so a failure at any point leaves the caller's out
    // unchanged. Keys absent from the file keep their defaults.
    ParticleConfig cfg;
    const std::vector<XmlElement>& items = root.children[0].children;
    // Keys and values alternate, hence the step of two. If a key is repeated, the later value
    // overwrites the earlier one.
    for (size_t i = 0; i < items.size(); i += 2) {
        const XmlElement& k = items[i];
        if (k.name != "key") {
            error = "line " + std::to_string(k.line) + ": expected <key> in <dict>, found <" + k.name + ">";
            return false;
        }
        const std::string key = trimmed(k.text);
        // Two keys in a row mean that the first has no value. Taking the second as a value would
        // shift every pair after it.
        if (i + 1 >= items.size() || items[i + 1].name == "key") {
            error = "line " + std::to_string(k.line) + ": key '" + key + "' has no value";
            return false;
        }
        const XmlElement& v = items[i + 1];
        // Applies to unknown keys as well: an unused <array> is accepted, but a tag outside the
        // property list types is an error.
        if (!isPlistType(v.name)) {
            error =
                "line " + std::to_string(v.line) + ": key '" + key + "': unknown value type <" + v.name + ">";
            return false;
        }
        bool known = false;
        if (!readKey(key, v, cfg, known, error)) return false;
    }
    if (cfg.maxParticles < 0) {
        error = "key 'maxParticles': must not be negative";
        return false;
    }
    if (!(cfg.lifetime > 0)) {
        error = "key 'lifetime': must be greater than 0";
        return false;
    }
    // -1 is the one negative value allowed. It makes update derive the rate from maxParticles and
    // lifetime.
    if (cfg.emissionRate < 0 && cfg.emissionRate != -1) {
        error = "key 'emissionRate': must not be negative";
        return false;
    }
    out = cfg;
    return true;
}

// --- the system ------------------------------------------------------------------------------

namespace {

constexpr double kPi = 3.14159265358979323846;
// An xorshift state must not be zero, because zero only yields zero again. The fixed start gives
// each system the same random sequence.
constexpr uint64_t kSeed = 0x9E3779B97F4A7C15ull;

Texture* makeSoftDot() {
    constexpr int kSide = 32;
    std::vector<uint8_t> px(kSide * kSide * 4);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            // Maps pixel centres to -1..1 around the middle: column 0 gives 0.5 / 16 - 1 =
            // -0.96875 and column 31 gives 0.96875, so the dot is symmetric.
            double dx = (x + 0.5) / (kSide / 2.0) - 1, dy = (y + 0.5) / (kSide / 2.0) - 1;
            double t = std::clamp(1 - std::sqrt(dx * dx + dy * dy), 0.0, 1.0);
            uint8_t* p = &px[size_t(y * kSide + x) * 4];
            p[0] = p[1] = p[2] = 255;
            // Smooth falloff from the centre to the rim: t = 0.5 gives 0.25 * 2 = 0.5, or an alpha
            // of 128 after rounding. The colour stays white so that the vertex colours alone tint
            // it.
            p[3] = uint8_t(std::lround(255 * t * t * (3 - 2 * t)));
        }
    }
    return Texture::createWithPixels(kSide, kSide, std::move(px));
}

float clampByte(float v) { return std::clamp(v, 0.0f, 255.0f); }

}  // namespace

ParticleSystem* ParticleSystem::createWithConfig(const ParticleConfig& cfg) {
    ParticleSystem* ps = new (std::nothrow) ParticleSystem();
    if (!ps) return nullptr;
    if (!ps->init() || !ps->initWithConfig(cfg)) {
        ps->release();
        return nullptr;
    }
    ps->autorelease();
    return ps;
}

// A missing, unreadable or malformed file is logged and replaced by a config that allows no
// particles, so callers get an idle system for it. Even resetSystem cannot make that system emit,
// as its limit is 0.
ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    ParticleConfig cfg;
    std::string error;
    const std::string path = assets::fullPath(plistFile);
    bool ok = false;
    if (path.empty()) {
        error = "file not found";
    } else {
        std::vector<uint8_t> bytes;
        ok = assets::readPath(path, bytes)
                 ? parseParticlePlist(std::string(bytes.begin(), bytes.end()), cfg, error)
                 : (error = "cannot be read", false);
    }
    if (!ok) {
        eng::log("particle file \"%s\": %s", plistFile.c_str(), error.c_str());
        cfg = ParticleConfig{};
        cfg.maxParticles = 0;
    }
    ParticleSystem* ps = createWithConfig(cfg);
    if (ps && !ok) ps->active_ = false;
    return ps;
}

ParticleSystem::~ParticleSystem() {
    if (texture_) texture_->release();
}

bool ParticleSystem::initWithConfig(const ParticleConfig& cfg) {
    cfg_ = cfg;
    if (!cfg_.endColorSet) cfg_.endColor = cfg_.startColor;
    Texture* tex = cfg_.texture.empty() ? makeSoftDot() : TextureCache::instance().get(cfg_.texture);
    if (!tex) return false;
    // This reference is the system's own and is given back in the destructor.
    tex->retain();
    texture_ = tex;
    rng_ = kSeed;
    // The cap only limits the memory taken up front. A larger maxParticles still works, with the
    // vector growing as needed.
    particles_.reserve(size_t(std::clamp(cfg_.maxParticles, 0, 4096)));
    return true;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    // Cleanup drops the node's scheduled calls, so updates are requested again each time the
    // system enters the tree.
    scheduleUpdate();
}

// Only emission stops; particles already alive play out their remaining time.
void ParticleSystem::stopSystem() { active_ = false; }

// The random state is not rewound, so a restarted effect goes on with new random values instead of
// repeating its first run.
void ParticleSystem::resetSystem() {
    particles_.clear();
    elapsed_ = 0;
    emitCarry_ = 0;
    active_ = true;
}

void ParticleSystem::update(double dt) {
    if (!(dt > 0)) return;
    const Affine t = nodeToParentTransform();
    // Free particles live in the parent's space: local vectors go through the linear part.
    const auto toParent = [&](Vec2 v) {
        // Only the linear part is used, because velocities and gravity are directions and must not
        // pick up the node's position. Relative particles stay in local space and need no mapping.
        return cfg_.relative ? v : Vec2{t.a * v.x + t.c * v.y, t.b * v.x + t.d * v.y};
    };
    const Vec2 gravity = toParent({float(cfg_.gravityX), float(cfg_.gravityY)});
    const float fdt = float(dt);

    // Survivors are packed to the front in their old order. If B of A, B, C expires, C moves to
    // slot 1 and the resize leaves two. alive never exceeds i, so no unread particle is
    // overwritten.
    size_t alive = 0;
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle p = particles_[i];
        p.age += dt;
        if (p.age >= p.life) continue;
        // Velocity is updated first, and the position then uses the new velocity.
        p.vel = p.vel + gravity * fdt;
        p.pos = p.pos + p.vel * fdt;
        p.size = std::max(0.0f, p.size + p.sizeDelta * fdt);
        p.spin += p.spinDelta * fdt;
        // Colours are kept as unrounded floats, so slow fades are not lost to rounding between
        // frames. draw clamps them to bytes.
        for (int c = 0; c < 4; ++c) p.color[c] += p.colorDelta[c] * fdt;
        particles_[alive++] = p;
    }
    particles_.resize(alive);

    if (!active_) return;
    double window = dt;
    // Only the part of the frame inside the duration emits: with duration 1, elapsed 0.75 and dt
    // 0.5, the window is 0.25. A negative duration has no end.
    if (cfg_.duration >= 0) window = std::clamp(cfg_.duration - elapsed_, 0.0, dt);
    elapsed_ += dt;
    // The derived rate keeps a system about full: 80 particles living 4 seconds need 20 births per
    // second.
    const double rate = cfg_.emissionRate >= 0 ? cfg_.emissionRate
                        : cfg_.lifetime > 0    ? cfg_.maxParticles / cfg_.lifetime
                                               : 0;
    // Fractions carry over between frames. At 50 per second and 0.01 second frames each adds 0.5,
    // so a particle appears every second frame.
    emitCarry_ += rate * window;
    const size_t limit = size_t(std::max(0, cfg_.maxParticles));

    const auto random = [this] {  // xorshift64*, uniform in [-1, 1]
        rng_ ^= rng_ >> 12;
        rng_ ^= rng_ << 25;
        rng_ ^= rng_ >> 27;
        // The shift leaves 53 bits, which a double holds exactly. Scaling by 2 / 2^53 and
        // subtracting 1 gives values from -1 to just under 1.
        return double((rng_ * 0x2545F4914F6CDD1Dull) >> 11) * (2.0 / 9007199254740992.0) - 1.0;
    };
    // The small tolerance counts sums that fall just short through rounding: ten additions of 0.1
    // come to slightly less than 1.
    while (emitCarry_ >= 1 - 1e-9 && particles_.size() < limit) {
        emitCarry_ -= 1;
        Particle p{};
        p.age = 0;
        // A large variance could make the lifetime zero or negative. The floor keeps the divisions
        // by life below valid.
        p.life = std::max(1e-6, cfg_.lifetime + cfg_.lifetimeVariance * random());
        const Vec2 offset{float(cfg_.positionVarianceX * random()), float(cfg_.positionVarianceY * random())};
        const double angle = (cfg_.angle + cfg_.angleVariance * random()) * kPi / 180;
        const double speed = cfg_.speed + cfg_.speedVariance * random();
        const Vec2 vel{float(std::cos(angle) * speed), float(std::sin(angle) * speed)};
        // A free particle takes the node's full transform once, at birth, so moving the node later
        // leaves it behind. A relative one keeps its local offset and follows the node.
        p.pos = cfg_.relative ? offset : t.apply(offset);
        p.vel = toParent(vel);
        const float life = float(p.life);
        const float size0 = float(std::max(0.0, cfg_.startSize + cfg_.startSizeVariance * random()));
        // A negative endSize means the particle keeps its starting size, as the difference below
        // is then 0.
        const float size1 =
            cfg_.endSize < 0 ? size0 : float(std::max(0.0, cfg_.endSize + cfg_.endSizeVariance * random()));
        p.size = size0;
        // Changes are stored per second of life: going from size 8 to 4 over 2 seconds gives -2.
        p.sizeDelta = (size1 - size0) / life;
        const float spin0 = float(cfg_.startSpin + cfg_.startSpinVariance * random());
        const float spin1 = float(cfg_.endSpin + cfg_.endSpinVariance * random());
        p.spin = spin0;
        p.spinDelta = (spin1 - spin0) / life;
        const uint8_t s[4] = {cfg_.startColor.r, cfg_.startColor.g, cfg_.startColor.b, cfg_.startColor.a};
        const uint8_t sv[4] = {cfg_.startColorVariance.r, cfg_.startColorVariance.g,
                               cfg_.startColorVariance.b, cfg_.startColorVariance.a};
        const uint8_t e[4] = {cfg_.endColor.r, cfg_.endColor.g, cfg_.endColor.b, cfg_.endColor.a};
        const uint8_t ev[4] = {cfg_.endColorVariance.r, cfg_.endColorVariance.g, cfg_.endColorVariance.b,
                               cfg_.endColorVariance.a};
        for (int c = 0; c < 4; ++c) {
            // Both ends are clamped before the slope is taken, so a start of 250 with 20 added
            // fades from 255 and not from 270.
            const float c0 = clampByte(float(s[c] + sv[c] * random()));
            const float c1 = clampByte(float(e[c] + ev[c] * random()));
            p.color[c] = c0;
            p.colorDelta[c] = (c1 - c0) / life;
        }
        particles_.push_back(p);
    }
    // Births held back by the limit would otherwise pile up and burst out as soon as places became
    // free.
    if (emitCarry_ > 1) emitCarry_ = std::fmod(emitCarry_, 1.0);  // full: the surplus is dropped
    if (cfg_.duration >= 0 && elapsed_ >= cfg_.duration - 1e-9) active_ = false;
}

void ParticleSystem::draw(Renderer& r, const Affine& world, uint8_t opacity) {
    if (particles_.empty() || opacity == 0 || !texture_) return;
    // Free particles are stored in the parent's space, but world already contains this node's
    // transform. Undoing that transform first keeps it from being applied twice.
    const Affine toLocal = nodeToParentTransform().inverse();
    const Color3B tint = getColor();
    verts_.clear();
    verts_.reserve(particles_.size() * 6);
    for (const Particle& p : particles_) {
        const float half = p.size * 0.5f;
        if (!(half > 0)) continue;
        const Vec2 c = cfg_.relative ? p.pos : toLocal.apply(p.pos);
        const double rad = -double(p.spin) * kPi / 180;  // spin is clockwise
        // The half size is folded into the sine and cosine, so corners are given as plus or minus
        // 1. Size 8 without spin gives cs = 4 and sn = 0, and corner(-1, -1) lies 4 units left of
        // and below the centre.
        const float cs = float(std::cos(rad)) * half, sn = float(std::sin(rad)) * half;
        const auto corner = [&](float x, float y) {
            return world.apply({c.x + x * cs - y * sn, c.y + x * sn + y * cs});
        };
        // The node's colour scales red, green and blue, while its opacity scales alpha. Adding 0.5
        // makes the cast round to nearest: 200 * 128 / 255 is 100.39 and becomes 100.
        const Color4B col{uint8_t(clampByte(p.color[0]) * tint.r / 255 + 0.5f),
                          uint8_t(clampByte(p.color[1]) * tint.g / 255 + 0.5f),
                          uint8_t(clampByte(p.color[2]) * tint.b / 255 + 0.5f),
                          uint8_t(clampByte(p.color[3]) * opacity / 255 + 0.5f)};
        if (col.a == 0) continue;
        // Texture rows run downward, so the bottom corners take 1 as their second coordinate and
        // the top corners 0.
        const Vertex bl{corner(-1, -1), 0, 1, col}, br{corner(1, -1), 1, 1, col};
        const Vertex tl{corner(-1, 1), 0, 0, col}, tr{corner(1, 1), 1, 0, col};
        // Two triangles share the edge between bottom right and top left, and both wind the same
        // way.
        verts_.insert(verts_.end(), {bl, br, tl, tl, br, tr});
    }
    if (!verts_.empty())
        r.drawTriangles(texture_, verts_.data(), int(verts_.size()),
                        cfg_.blendAdditive ? BlendMode::Additive : BlendMode::Alpha);
}

ParticleSnow* ParticleSnow::create() {
    ParticleConfig c;
    c.maxParticles = 80;
    c.lifetime = 14;  // crosses 1024 units at speed 80 with time to spare
    c.lifetimeVariance = 1;
    // 60 / 14 is about 4.3 births per second, and each lives about 14 seconds. The limit of 80
    // leaves room for the longer lifetimes.
    c.emissionRate = 60 / c.lifetime;  // about 60 alive
    // Angles run counterclockwise from the positive x axis, so -90 points straight down.
    c.angle = -90;
    c.angleVariance = 5;
    c.speed = 80;
    c.speedVariance = 5;
    c.positionVarianceX = 400;
    c.startSize = 8;
    c.startSizeVariance = 4;
    // Start and end spin are drawn separately from -180 to 180, so flakes turn either way and at
    // differing speeds.
    c.startSpinVariance = 180;
    c.endSpinVariance = 180;
    c.startColor = {255, 255, 255, 255};
    c.endColor = {255, 255, 255, 255};
    c.endColorSet = true;
    // Repeats the steps of createWithConfig, which would build a plain ParticleSystem and not this
    // subclass.
    ParticleSnow* ps = new (std::nothrow) ParticleSnow();
    if (!ps) return nullptr;
    if (!ps->init() || !ps->initWithConfig(c)) {
        ps->release();
        return nullptr;
    }
    ps->autorelease();
    return ps;
}

}  // namespace eng
