// SPDX-License-Identifier: MIT
#include "catalog.h"

#include <cctype>
#include <cstdlib>

namespace eng {

namespace {

// Loads a compiled gettext catalog from memory and looks up translations, with plural forms chosen
// by the catalog's own rule. load checks the tables and string bounds, fills the message map, and
// takes the plural count and rule from the entry with the empty id. getPlural asks pluralIndex for
// a form, which evaluates the rule text afresh through PluralParser. Both lookups fall back to the
// source text. The views they return point into the message map or the caller's arguments, so they
// must not outlive either, nor a later load or clear.
uint32_t word(const std::vector<uint8_t>& b, size_t at, bool swap) {
    if (at + 4 > b.size()) return 0;
    uint32_t v =
        uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
    // Reverses the four bytes: 0x11223344 becomes 0x44332211.
    if (swap) v = (v >> 24) | ((v >> 8) & 0xff00u) | ((v << 8) & 0xff0000u) | (v << 24);
    return v;
}

// Recursive descent over the Plural-Forms grammar: ?:, ||, &&, == !=, < > <= >=, + -, * / %, !.
class PluralParser {
public:
    PluralParser(std::string_view s, long long n) : s_(s), n_(n) {}
    bool parse(long long& out) {
        out = ternary();
        skip();
        // The whole text must be used up, so "n 1" fails although "n" alone parses.
        return ok_ && pos_ == s_.size();
    }

private:
    void skip() {
        while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    }
    // Skips blanks, then consumes the token only on a full match. It does not look past the token,
    // so callers try "<=" before "<".
    bool eat(std::string_view tok) {
        skip();
        if (s_.substr(pos_, tok.size()) != tok) return false;
        pos_ += tok.size();
        return true;
    }
    long long ternary() {
        // Deeper nesting than any language's rule is refused (and keeps the stack small).
        if (++depth_ > 64 || !ok_) return ok_ = false, 0;
        // Lowers the depth on every return below. The refusal above returns without lowering it,
        // which does no harm since ok_ stays false for the rest of the parse.
        struct Leave {
            int& d;
            ~Leave() { --d; }
        } leave{depth_};
        long long c = logicalOr();
        if (eat("?")) {
            // Values are computed while parsing, so both branches are read whichever is chosen.
            // The recursion makes chains group to the right: "n==1 ? 0 : n==2 ? 1 : 2" gives 1 for
            // n = 2.
            long long a = ternary();
            if (!eat(":")) ok_ = false;
            long long b = ternary();
            return c ? a : b;
        }
        return c;
    }
    long long logicalOr() {
        long long v = logicalAnd();
        while (eat("||")) {
            // Parsed in a statement of its own: inside "v || ..." C++ would skip the call when v
            // is true and leave the right side unread. logicalAnd does the same for "&&".
            long long r = logicalAnd();
            v = v || r;
        }
        return v;
    }
    long long logicalAnd() {
        long long v = equality();
        while (eat("&&")) {
            long long r = equality();
            v = v && r;
        }
        return v;
    }
    long long equality() {
        long long v = relation();
        for (;;) {
            if (eat("=="))
                v = v == relation();
            else if (eat("!="))
                v = v != relation();
            else
                return v;
        }
    }
    long long relation() {
        long long v = additive();
        for (;;) {
            // The two-character operators come first; otherwise "n<=1" would match "<" and leave
            // "=1", which is no operand.
            if (eat("<="))
                v = v <= additive();
            else if (eat(">="))
                v = v >= additive();
            else if (eat("<"))
                v = v < additive();
            else if (eat(">"))
                v = v > additive();
            else
                return v;
        }
    }
    long long additive() {
        long long v = term();
        for (;;) {
            if (eat("+"))
                v += term();
            else if (eat("-"))
                v -= term();
            else
                return v;
        }
    }
    long long term() {
        long long v = unary();
        for (;;) {
            if (eat("*")) {
                v *= unary();
            } else if (eat("/") || eat("%")) {
                // eat() has already moved past the operator, so the character just before pos_
                // tells which one it was.
                const bool mod = s_[pos_ - 1] == '%';
                long long d = unary();
                // Fails the whole expression, even from a branch that is not chosen: "n ? 10/n :
                // 0" is refused for n = 0.
                if (d == 0) return ok_ = false, 0;
                v = mod ? v % d : v / d;
            } else {
                return v;
            }
        }
    }
    long long unary() {
        if (eat("!")) {
            // A run of "!" recurses without passing through ternary(), so it counts against the
            // same depth limit.
            if (++depth_ > 64) return ok_ = false, 0;
            const long long v = !unary();
            --depth_;
            return v;
        }
        skip();
        if (eat("(")) {
            long long v = ternary();
            if (!eat(")")) ok_ = false;
            return v;
        }
        if (pos_ < s_.size() && s_[pos_] == 'n') {
            ++pos_;
            return n_;
        }
        if (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) {
            long long v = 0;
            // The bound keeps v from overflowing: it stops growing at ten digits at most. Digits
            // left over are not consumed, so a longer number makes the parse fail.
            while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_])) && v < 1000000000)
                v = v * 10 + (s_[pos_++] - '0');
            return v;
        }
        ok_ = false;
        return 0;
    }

    std::string_view s_;
    long long n_;
    size_t pos_ = 0;
    int depth_ = 0;
    bool ok_ = true;
};

}  // namespace

long long evalPluralExpression(std::string_view expr, long long n) {
    long long v = 0;
    PluralParser p(expr, n);
    // A failed parse gives -1, which pluralIndex treats like any other index out of range.
    return p.parse(v) ? v : -1;
}

bool Catalog::load(const std::vector<uint8_t>& b) {
    // Clearing first means a failed load leaves no messages from the previous catalog.
    clear();
    if (b.size() < 28) return false;
    // Read without swapping; the order in which the magic number appears decides whether all later
    // words are swapped.
    const uint32_t magic = word(b, 0, false);
    bool swap;
    if (magic == 0x950412deu)
        swap = false;
    else if (magic == 0xde120495u)
        swap = true;
    else
        return false;
    if ((word(b, 4, swap) >> 16) > 1) return false;  // major revision 0 or 1
    const uint32_t count = word(b, 8, swap), origins = word(b, 12, swap), translations = word(b, 16, swap);
    // Every message needs an 8-byte entry in both tables, so a 160-byte file can claim at most 10.
    // Both tables must also end within the data.
    if (count > b.size() / 16 || size_t(origins) + size_t(count) * 8 > b.size() ||
        size_t(translations) + size_t(count) * 8 > b.size())
        return false;
    auto string = [&](uint32_t table, uint32_t i, std::string& out) {
        const uint32_t len = word(b, table + i * 8, swap), off = word(b, table + i * 8 + 4, swap);
        if (size_t(off) + size_t(len) > b.size()) return false;
        // Copies by length, not up to a NUL, because plural ids and translations hold their parts
        // separated by NULs.
        out.assign(reinterpret_cast<const char*>(b.data()) + off, len);
        return true;
    };
    // Collected aside and moved in at the end, so a bad string halfway does not leave a partly
    // filled catalog.
    std::unordered_map<std::string, std::string> messages;
    for (uint32_t i = 0; i < count; ++i) {
        std::string id, str;
        if (!string(origins, i, id) || !string(translations, i, str)) return false;
        if (id.empty()) {
            header_ = str;
            continue;
        }
        messages[std::move(id)] = std::move(str);
    }
    messages_ = std::move(messages);
    const std::string forms = header("Plural-Forms");
    if (size_t np = forms.find("nplurals="); np != std::string::npos)
        nplurals_ = std::atoi(forms.c_str() + np + 9);
    // The search cannot stop at "nplurals=", where an "s" stands before the equals sign. For
    // "nplurals=2; plural=n != 1;" the rule becomes "n != 1".
    if (size_t pl = forms.find("plural="); pl != std::string::npos) {
        pluralRule_ = forms.substr(pl + 7);
        // Trailing semicolons have to go, since the parser accepts nothing after the expression.
        while (!pluralRule_.empty() &&
               (pluralRule_.back() == ';' || std::isspace(static_cast<unsigned char>(pluralRule_.back()))))
            pluralRule_.pop_back();
    }
    if (nplurals_ < 1 || nplurals_ > 10) nplurals_ = 2;
    return true;
}

void Catalog::clear() {
    messages_.clear();
    header_.clear();
    pluralRule_.clear();
    nplurals_ = 2;
}

std::string_view Catalog::get(std::string_view msgid, std::string_view context) const {
    // A context is joined to the id by the byte 0x04, as gettext stores it, so the same text can
    // have a translation per context.
    std::string key =
        context.empty() ? std::string(msgid) : std::string(context) + '\x04' + std::string(msgid);
    auto it = messages_.find(key);
    // An empty translation counts as untranslated.
    if (it == messages_.end() || it->second.empty()) return msgid;
    std::string_view s = it->second;
    return s.substr(0, s.find('\0'));
}

int Catalog::pluralIndex(long long n) const {
    if (pluralRule_.empty()) return n == 1 ? 0 : 1;
    long long v = evalPluralExpression(pluralRule_, n);
    // A rule that fails or names a form beyond nplurals_ falls back to the first form.
    if (v < 0 || v >= nplurals_) return 0;
    return int(v);
}

std::string_view Catalog::getPlural(std::string_view msgid, std::string_view plural, long long n,
                                    std::string_view context) const {
    std::string key =
        context.empty() ? std::string(msgid) : std::string(context) + '\x04' + std::string(msgid);
    // Plural entries are keyed by both source forms with a NUL between, so both must match the
    // catalog exactly. The NUL is added as a character because a string literal would end at it.
    key += '\0';
    key += plural;
    auto it = messages_.find(key);
    if (it == messages_.end()) return n == 1 ? msgid : plural;
    std::string_view forms = it->second;
    int index = pluralIndex(n);
    // Each turn drops one form and its NUL: for index 2, "a", "b", "c" loses two and leaves "c".
    // Too few forms gives the source text.
    for (int i = 0; i < index; ++i) {
        size_t nul = forms.find('\0');
        if (nul == std::string_view::npos) return n == 1 ? msgid : plural;
        forms.remove_prefix(nul + 1);
    }
    forms = forms.substr(0, forms.find('\0'));
    return forms.empty() ? (n == 1 ? msgid : plural) : forms;
}

std::string Catalog::header(std::string_view field) const {
    // The name must open a line with the same case and be followed by a colon and a space; the
    // first match wins.
    std::string f = std::string(field) + ": ";
    size_t start = 0;
    while (start < header_.size()) {
        size_t end = header_.find('\n', start);
        if (end == std::string::npos) end = header_.size();
        if (header_.compare(start, f.size(), f) == 0)
            return header_.substr(start + f.size(), end - start - f.size());
        start = end + 1;
    }
    return {};
}

}  // namespace eng
