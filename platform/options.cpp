// SPDX-License-Identifier: MIT
#include "options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/Language.h"

namespace {

// Accepts plain decimal digits only and writes `out` only on success. The digit check comes before
// strtoull because that function would also take leading spaces and a sign, turning "-1" into
// 2^64-1.
bool parseUnsigned(const std::string& s, uint64_t& out) {
    // 2^64-1 has 20 digits, so a longer string is refused even when its extra digits are leading
    // zeros.
    if (s.empty() || s.size() > 20 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    // strtoull sets errno only on failure, so a stale ERANGE has to be cleared first. Twenty nines
    // pass the length check and are caught by this one.
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(s.c_str(), &end, 10);
    if (errno == ERANGE || *end != '\0') return false;
    out = v;
    return true;
}

// Splits at the first 'x': "768x1024" gives 768 and 1024, "768x" fails on its empty half and
// "1x2x3" on the non-digit in "2x3". `w` and `h` change only when both halves are good.
bool parseWindow(const std::string& s, int& w, int& h) {
    size_t x = s.find('x');
    if (x == std::string::npos) return false;
    uint64_t a = 0, b = 0;
    if (!parseUnsigned(s.substr(0, x), a) || !parseUnsigned(s.substr(x + 1), b)) return false;
    // Checked while still 64 bits wide, so the casts to int below cannot lose anything.
    if (a < 1 || b < 1 || a > 16384 || b > 16384) return false;
    w = int(a);
    h = int(b);
    return true;
}

}  // namespace

// The text is fixed apart from the program name, so a new option or changed default must be
// entered here as well as in parseOptions.
std::string usageText(const std::string& program) {
    return "usage: " + program +
           " [options]\n"
           "  --headless         run without a window on the simulated clock (1/60 s per frame)\n"
           "  --script FILE      QA script to run (headless; default: the bundled demo)\n"
           "  --data-dir DIR     folder of the saved game (headless default: a new temporary folder)\n"
           "  --seed N           seed of the random numbers (0 .. 2^64-1)\n"
           "  --window WxH       window size in pixels (headless: 768x1024; desktop: fits the screen)\n"
           "  --fullscreen       desktop window covers the screen\n"
           "  --renderer R       desktop drawing: software or gl (default: software when the GL driver is)\n"
           "  --lang TAG         language of this run, a BCP 47 tag (es, es-MX, pt-BR, zh-Hans, ar, ...)\n"
           "  --verbose          debug log and platform log to stderr\n"
           "  --version          prints the version (tavrin X.Y.Z)\n"
           "  -h, --help         this text\n";
}

// Reads left to right and stops at the first bad argument, with `error` set and `out` holding what
// was read so far. A repeated option overwrites the earlier one.
bool parseOptions(int argc, const char* const* argv, Options& out, std::string& error) {
    out = Options{};
    out.exePath = argc > 0 && argv[0] ? argv[0] : "tavrin";
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string name = arg, value;
        bool inlineValue = false;
        // "--seed=5" becomes name "--seed" and value "5"; later '=' signs stay in the value.
        // Single-dash arguments are not split, so "-h=1" ends up as an unknown option.
        if (arg.rfind("--", 0) == 0) {
            size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                name = arg.substr(0, eq);
                value = arg.substr(eq + 1);
                inlineValue = true;
            }
        }
        // Without an inline value this consumes the next argument by advancing `i`, whatever it
        // looks like: "--script --verbose" takes "--verbose" as the file. "--script=" passes with
        // an empty value, which the caller must check.
        auto takesValue = [&](const char* what) {
            if (inlineValue) return true;
            if (i + 1 >= argc) {
                error = name + " needs " + what;
                return false;
            }
            value = argv[++i];
            return true;
        };
        // Tests `inlineValue`, not `value`, so "--headless=" is refused too.
        auto flag = [&](bool& target) {
            if (inlineValue) {
                error = name + " takes no value";
                return false;
            }
            target = true;
            return true;
        };

        if (name == "--headless") {
            if (!flag(out.headless)) return false;
        } else if (name == "--fullscreen") {
            if (!flag(out.fullscreen)) return false;
        } else if (name == "--verbose") {
            if (!flag(out.verbose)) return false;
        } else if (name == "--help" || name == "-h") {
            // Only recorded here: parsing goes on, so a bad argument after --help still makes the
            // call fail.
            if (!flag(out.help)) return false;
        } else if (name == "--version") {
            if (!flag(out.version)) return false;
        } else if (name == "--script") {
            if (!takesValue("a file")) return false;
            // The comma expression stores the message, then returns false.
            if (value.empty()) return error = "--script needs a file", false;
            out.script = value;
        } else if (name == "--data-dir") {
            if (!takesValue("a folder")) return false;
            if (value.empty()) return error = "--data-dir needs a folder", false;
            out.dataDir = value;
        } else if (name == "--seed") {
            if (!takesValue("a number")) return false;
            uint64_t seed = 0;
            if (!parseUnsigned(value, seed))
                return error = "--seed: '" + value + "' is not a whole number from 0 to 2^64-1", false;
            out.seed = seed;
        } else if (name == "--window") {
            if (!takesValue("a size WxH")) return false;
            if (!parseWindow(value, out.windowWidth, out.windowHeight))
                return error = "--window: '" + value + "' is not a size WxH (1 to 16384 pixels each)", false;
            out.windowSet = true;
        } else if (name == "--renderer") {
            if (!takesValue("software or gl")) return false;
            if (value != "software" && value != "gl")
                return error = "--renderer: '" + value + "' is neither software nor gl", false;
            out.renderer = value;
        } else if (name == "--lang") {
            if (!takesValue("a language tag")) return false;
            // A negative index means no match. The tag is kept as typed, not as the index found.
            if (lang::match(value) < 0) {
                std::string tags;
                for (const lang::Language& l : lang::all())
                    tags += std::string(tags.empty() ? "" : ", ") + l.tag;
                return error = "--lang: '" + value + "' matches none of the game's languages (" + tags + ")",
                       false;
            }
            out.lang = value;
        } else if (arg.rfind("-", 0) == 0) {
            // Uses `name`, so "--foo=1" is reported as "--foo".
            return error = "unknown option " + name, false;
        } else {
            return error = "unexpected argument '" + arg + "'", false;
        }
    }
    return true;
}
