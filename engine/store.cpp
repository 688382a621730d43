// SPDX-License-Identifier: MIT
#include "store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <locale>
#include <sstream>
#include <system_error>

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

constexpr const char* kHeader = "tavrin-store 1";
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

std::string FileStore::serialize(const std::map<std::string, Value>& values) {
    std::string out = std::string(kHeader) + "\n";
    for (const auto& [key, value] : values) {
        if (const bool* b = std::get_if<bool>(&value))
            out += "b " + encodeKey(key) + (*b ? " 1\n" : " 0\n");
        else if (const int32_t* i = std::get_if<int32_t>(&value))
            out += "i " + encodeKey(key) + " " + std::to_string(*i) + "\n";
        else
            out += "f " + encodeKey(key) + " " + formatFloat(std::get<float>(value)) + "\n";
    }
    out += std::string(kTrailer) + "\n";
    return out;
}

bool FileStore::parse(const std::string& text, std::map<std::string, Value>& out) {
    std::map<std::string, Value> values;
    size_t pos = 0;
    bool first = true, ended = false;
    while (pos < text.size()) {
        if (ended) return false;  // nothing may follow the trailer
        size_t nl = text.find('\n', pos);
        std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        pos = nl == std::string::npos ? text.size() : nl + 1;
        if (first) {
            if (line != kHeader) return false;
            first = false;
        } else if (line == kTrailer) {
            ended = true;
        } else if (!parseLine(line, values)) {
            return false;
        }
    }
    if (!ended) return false;
    out = std::move(values);
    return true;
}

// --- FileStore -----------------------------------------------------------------------------

namespace {

std::string errnoText(int err) { return std::strerror(err); }

// Whole file into `text`; false with `err` set on failure.
bool readFile(const std::string& path, std::string& text, int& err) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return err = errno, false;
    text.clear();
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            err = errno;
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        text.append(buf, size_t(n));
    }
    ::close(fd);
    return true;
}

bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        done += size_t(n);
    }
    return true;
}

// fsync of a folder, so a rename in it is durable. Filesystems that cannot sync a folder
// (EINVAL) are taken as they are.
bool syncDir(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    int rc = ::fsync(fd);
    int err = errno;
    ::close(fd);
    if (rc != 0 && err != EINVAL) return errno = err, false;
    return true;
}

bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

// Moves `path` to the first free `path.unreadable-N` without ever replacing a file there.
// Returns the new name, or empty with `err` set.
std::string moveAside(const std::string& path, int& err) {
    for (int n = 1; n < 1000000; ++n) {
        std::string target = path + ".unreadable-" + std::to_string(n);
        // link() refuses an existing target, so a file already kept aside is never replaced.
        if (::link(path.c_str(), target.c_str()) == 0) {
            ::unlink(path.c_str());  // if this fails, the old name is replaced at the next save,
            return target;           // and the content stays under the new one
        }
        if (errno == EEXIST) continue;
        // No hard links here (or `path` is a folder): rename into a name that is free now.
        if (exists(target)) continue;
        if (::rename(path.c_str(), target.c_str()) == 0) return target;
        err = errno;
        return {};
    }
    err = EEXIST;
    return {};
}

}  // namespace

FileStore::FileStore(std::string dir) : dir_(std::move(dir)) {
    if (dir_.empty()) dir_ = ".";
    path_ = dir_ + "/store";
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);  // a failure shows at the first flush

    std::string text;
    int err = 0;
    if (readFile(path_, text, err)) {
        if (parse(text, values_)) return;
    } else if (err == ENOENT || err == ENOTDIR) {
        return;  // no saved game yet
    }

    values_.clear();
    quarantined_ = moveAside(path_, err);
    if (!quarantined_.empty()) {
        syncDir(dir_);
        std::fprintf(stderr, "tavrin: cannot read the saved game %s; moved it to %s and starting afresh\n",
                     path_.c_str(), quarantined_.c_str());
        return;
    }
    // It could not be kept aside: never write over it.
    blocked_ = true;
    persistent_ = false;
    warned_ = true;
    std::fprintf(stderr,
                 "tavrin: cannot read the saved game %s and cannot move it aside (%s); keeping the game "
                 "state in memory\n",
                 path_.c_str(), errnoText(err).c_str());
}

void FileStore::warnOnce(const std::string& what) {
    if (warned_) return;
    warned_ = true;
    std::fprintf(stderr, "tavrin: cannot save to %s (%s); keeping the game state in memory\n", dir_.c_str(),
                 what.c_str());
}

bool FileStore::flush() {
    if (blocked_) return false;
    auto fail = [this](const std::string& why) {
        persistent_ = false;
        warnOnce(why);
        return false;
    };

    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    if (ec) return fail(ec.message());

    const std::string tmp = path_ + ".tmp";
    const std::string data = serialize(values_);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail(errnoText(errno));
    bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
    int err = errno;
    if (::close(fd) != 0 && ok) ok = false, err = errno;
    if (ok && ::rename(tmp.c_str(), path_.c_str()) != 0) ok = false, err = errno;
    if (!ok) {
        ::unlink(tmp.c_str());
        return fail(errnoText(err));
    }
    if (!syncDir(dir_)) return fail(errnoText(errno));
    persistent_ = true;
    return true;
}

}  // namespace eng
