// SPDX-License-Identifier: MIT
#include "store.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <locale>
#include <sstream>

namespace eng {

// --- Store ---------------------------------------------------------------------------------

bool Store::getBoolForKey(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return false;
    const bool* v = std::get_if<bool>(&it->second);
    return v ? *v : false;
}

int32_t Store::getIntegerForKey(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return 0;
    const int32_t* v = std::get_if<int32_t>(&it->second);
    return v ? *v : 0;
}

float Store::getFloatForKey(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return 0.0f;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : 0.0f;
}

bool Store::hasBool(const std::string& key) const {
    auto it = values_.find(key);
    return it != values_.end() && std::holds_alternative<bool>(it->second);
}

void Store::set(const std::string& key, Value v) { values_[key] = v; }

bool Store::save() {
    if (depth_ > 0) {
        pending_ = true;
        return true;
    }
    pending_ = false;
    return commit();
}

Store::Transaction::~Transaction() {
    if (--store_.depth_ == 0 && store_.pending_) store_.save();
}

namespace {
std::unique_ptr<Store>& storeSlot() {
    static std::unique_ptr<Store> s = std::make_unique<MemoryStore>();
    return s;
}
}  // namespace

Store& Store::instance() { return *storeSlot(); }

void Store::setInstance(std::unique_ptr<Store> s) {
    storeSlot() = s ? std::move(s) : std::make_unique<MemoryStore>();
}

// --- file format ---------------------------------------------------------------------------
//
//   tavrin-store 1
//   b <key> 1|0
//   i <key> <decimal int32>
//   f <key> <float, 9 significant digits, or inf / -inf / nan>
//   end
//
// Keys are percent-encoded for '%', space and control characters (bytes below 0x20 and 0x7f);
// other bytes, UTF-8 included, stand as they are.

namespace {

constexpr const char* kHeaderWord = "tavrin-store ";
constexpr const char* kTrailer = "end";

bool needsEscape(unsigned char c) { return c == '%' || c == ' ' || c < 0x20 || c == 0x7f; }

std::string encodeKey(const std::string& key) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(key.size());
    for (unsigned char c : key) {
        if (needsEscape(c)) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool decodeKey(const std::string& in, std::string& out) {
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(in[i]);
        if (c == '%') {
            if (i + 2 >= in.size()) return false;
            int hi = hexDigit(in[i + 1]), lo = hexDigit(in[i + 2]);
            if (hi < 0 || lo < 0) return false;
            out += char(hi * 16 + lo);
            i += 2;
        } else if (needsEscape(c)) {
            return false;  // raw separators and control bytes are never written
        } else {
            out += char(c);
        }
    }
    return true;
}

std::string formatFloat(float v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    std::ostringstream os;
    os.imbue(std::locale::classic());
    os.precision(9);  // the same digits as %.9g: enough to read back the same float
    os << v;
    return os.str();
}

bool parseFloat(const std::string& s, float& out) {
    if (s == "nan") return out = NAN, true;
    if (s == "inf") return out = INFINITY, true;
    if (s == "-inf") return out = -INFINITY, true;
    if (s.empty() || s.find_first_not_of("0123456789+-.eE") != std::string::npos) return false;
    // Read as double: float subnormals are normal doubles, so the stream reports no range error.
    std::istringstream is(s);
    is.imbue(std::locale::classic());
    double d = 0;
    is >> d;
    if (is.fail() || is.peek() != std::char_traits<char>::eof()) return false;
    // 9 digits of the largest float read a little above it: anything that still rounds to it
    // (below the half-way point to 2^128) is that float.
    const double fmax = std::numeric_limits<float>::max();
    if (std::fabs(d) >= fmax + std::ldexp(1.0, 103)) return false;
    out = std::fabs(d) > fmax ? float(std::copysign(fmax, d)) : float(d);
    return true;
}

bool parseInt(const std::string& s, int32_t& out) {
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && s[i] == '-') negative = true, ++i;
    if (i == s.size()) return false;
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
        if (v > int64_t(INT32_MAX) + 1) return false;
    }
    if (negative) v = -v;
    if (v < INT32_MIN || v > INT32_MAX) return false;
    out = int32_t(v);
    return true;
}

bool parseLine(const std::string& line, std::map<std::string, Store::Value>& out) {
    // "<type> <key> <value>": the key holds no raw space, so the separators are the first space
    // and the last one.
    if (line.size() < 4 || line[1] != ' ') return false;
    const size_t valueSep = line.rfind(' ');
    if (valueSep < 2) return false;
    std::string key;
    if (!decodeKey(line.substr(2, valueSep - 2), key)) return false;
    const std::string value = line.substr(valueSep + 1);
    Store::Value v;
    switch (line[0]) {
        case 'b':
            if (value == "1")
                v = true;
            else if (value == "0")
                v = false;
            else
                return false;
            break;
        case 'i': {
            int32_t i = 0;
            if (!parseInt(value, i)) return false;
            v = i;
            break;
        }
        case 'f': {
            float f = 0;
            if (!parseFloat(value, f)) return false;
            v = f;
            break;
        }
        default:
            return false;
    }
    return out.emplace(std::move(key), v).second;  // a duplicate key makes the file unreadable
}

}  // namespace

std::string serializeStoreText(const std::map<std::string, Store::Value>& values) {
    return serializeStoreText(values, {}, 1);
}

namespace {

// The key of a line "TYPE KEY ..." as written (still encoded), or empty.
std::string lineKey(const std::string& line) {
    if (line.size() < 3 || line[1] != ' ') return {};
    const size_t end = line.find(' ', 2);
    std::string key;
    if (!decodeKey(line.substr(2, end == std::string::npos ? std::string::npos : end - 2), key)) return {};
    return key;
}

// N of a header "tavrin-store N" (1 to 9999, no leading zero), or 0.
int headerVersion(const std::string& line) {
    const std::string word = kHeaderWord;
    if (line.compare(0, word.size(), word) != 0) return 0;
    const std::string n = line.substr(word.size());
    if (n.empty() || n.size() > 4 || n[0] == '0' || n.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::stoi(n);
}

}  // namespace

std::string serializeStoreText(const std::map<std::string, Store::Value>& values,
                               const std::vector<std::string>& foreign, int version) {
    std::string out = kHeaderWord + std::to_string(std::max(1, version)) + "\n";
    for (const auto& [key, value] : values) {
        if (const bool* b = std::get_if<bool>(&value))
            out += "b " + encodeKey(key) + (*b ? " 1\n" : " 0\n");
        else if (const int32_t* i = std::get_if<int32_t>(&value))
            out += "i " + encodeKey(key) + " " + std::to_string(*i) + "\n";
        else
            out += "f " + encodeKey(key) + " " + formatFloat(std::get<float>(value)) + "\n";
    }
    for (const std::string& line : foreign) {
        const std::string key = lineKey(line);
        if (key.empty() || !values.count(key)) out += line + "\n";  // a value set here replaces it
    }
    out += std::string(kTrailer) + "\n";
    return out;
}

bool readStoreText(const std::string& text, StoreText& out) {
    StoreText read;
    size_t pos = 0, stop = text.size();
    // A file cut short: its last line may be cut too, so it is not read.
    if (!text.empty() && text.back() != '\n') {
        const size_t lastStart = text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1;
        const bool endLine = text.compare(lastStart, std::string::npos, kTrailer) == 0;
        if (!endLine && lastStart > 0) {
            stop = lastStart;
            ++read.skipped;
        }
    }
    bool first = true, ended = false;
    while (pos < stop) {
        size_t nl = text.find('\n', pos);
        if (nl >= stop) nl = std::string::npos;
        const size_t len = (nl == std::string::npos ? stop : nl) - pos;
        const size_t at = pos;
        pos = nl == std::string::npos ? stop : nl + 1;
        if (first) {
            read.version = len <= 32 ? headerVersion(text.substr(at, len)) : 0;
            if (read.version == 0) return false;
            first = false;
            continue;
        }
        if (len > kMaxStoreLine) {
            ++read.skipped;
            continue;
        }
        std::string line = text.substr(at, len);
        if (!ended && line == kTrailer) {
            ended = true;
        } else if (read.version > 1) {
            // A newer build's store: what this one cannot read goes back as it stands.
            if (ended || !parseLine(line, read.values)) read.foreign.push_back(std::move(line));
        } else if (ended || !parseLine(line, read.values)) {
            ++read.skipped;
        }
    }
    if (first) return false;
    if (!ended && stop == text.size()) ++read.skipped;  // cut short
    out = std::move(read);
    return true;
}

bool parseStoreText(const std::string& text, std::map<std::string, Store::Value>& out) {
    StoreText read;
    if (!readStoreText(text, read) || read.version != 1 || read.skipped != 0) return false;
    out = std::move(read.values);
    return true;
}

}  // namespace eng
