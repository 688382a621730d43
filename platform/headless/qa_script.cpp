// SPDX-License-Identifier: MIT
#include "qa_script.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>

namespace qa {

namespace {

// Only space and tab count as blanks. A carriage return does not, which is why parse takes it off
// before any splitting or trimming.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string trimLeft(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && isBlank(s[i])) ++i;
    // When s is empty or all blanks, i equals s.size() here; substr accepts that position and
    // returns an empty string.
    return s.substr(i);
}

std::string trimRight(const std::string& s) {
    size_t n = s.size();
    while (n > 0 && isBlank(s[n - 1])) --n;
    return s.substr(0, n);
}

// The first word and what follows the one blank after it, kept as it stands.
void splitWord(const std::string& s, std::string& word, std::string& rest) {
    size_t i = 0;
    while (i < s.size() && !isBlank(s[i])) ++i;
    // word is assigned before rest is cut from s, so s must not be the same string as word. For
    // "type  hi " the results are "type" and " hi ": only one blank is dropped.
    word = s.substr(0, i);
    rest = i < s.size() ? s.substr(i + 1) : std::string();
}

// Splits at runs of blanks, for commands where spacing carries no meaning: " 10 \t 20 " gives "10"
// and "20". Text arguments go through splitWord instead, which keeps their blanks.
std::vector<std::string> words(const std::string& s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && isBlank(s[i])) ++i;
        size_t start = i;
        while (i < s.size() && !isBlank(s[i])) ++i;
        // Blanks at the end of s leave start equal to i, and this test keeps them from adding an
        // empty word.
        if (i > start) out.push_back(s.substr(start, i - start));
    }
    return out;
}

// True only when the whole string is one finite number. out may be overwritten even when the
// result is false.
bool parseNumber(const std::string& s, double& out) {
    // Without this test an empty string would pass as 0, because strtod would stop at the
    // terminator at once.
    if (s.empty()) return false;
    // strtod sets errno on a range error but never clears it, so an old ERANGE would reject a good
    // number.
    errno = 0;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    // The end test refuses trailing characters, as in "12px"; ERANGE refuses "1e999"; isfinite
    // refuses "inf" and "nan", which strtod itself accepts.
    return end && *end == '\0' && errno != ERANGE && std::isfinite(out);
}

bool isStoreValue(const std::string& v) {
    double d = 0;
    return v == "true" || v == "false" || v == "missing" || parseNumber(v, d);
}

const std::map<std::string, Op> kPointOps = {
    {"tap", Op::Tap}, {"down", Op::Down}, {"move", Op::Move}, {"up", Op::Up}, {"cancel", Op::Cancel}};

const std::map<std::string, Op> kBareOps = {
    {"enter", Op::Enter}, {"background", Op::Background}, {"foreground", Op::Foreground}};

// "print store" is absent because it takes a KEY; parseLine handles it before looking here.
const std::map<std::string, Op> kPrintOps = {{"screen", Op::PrintScreen}, {"texts", Op::PrintTexts},
                                             {"fit", Op::PrintFit},       {"sounds", Op::PrintSounds},
                                             {"voice", Op::PrintVoice},   {"audio", Op::PrintAudio},
                                             {"host", Op::PrintHost},     {"analytics", Op::PrintAnalytics}};

const std::map<std::string, Op> kExpectTextOps = {{"screen", Op::ExpectScreen},
                                                  {"text", Op::ExpectText},
                                                  {"no-text", Op::ExpectNoText},
                                                  {"sound", Op::ExpectSound},
                                                  {"voice", Op::ExpectVoice}};

// Matches exactly, including letter case and any blanks left in v.
bool oneOf(const std::string& v, std::initializer_list<const char*> choices) {
    for (const char* c : choices)
        if (v == c) return true;
    return false;
}

// Parses one command line (without its line end, blanks in front removed). Empty error = good.
std::string parseLine(const std::string& line, Command& cmd) {
    std::string word, rest;
    splitWord(line, word, rest);
    // Only the right side is trimmed, so fixed-word arguments must follow the command after a
    // single blank: "key back " is accepted, "key  back" is not.
    const std::string bareRest = trimRight(rest);

    if (word == "wait") {
        auto w = words(rest);
        double s = 0;
        if (w.size() != 1) return "wait needs one number of seconds";
        if (!parseNumber(w[0], s) || s < 0) return "wait: '" + w[0] + "' is not a number of seconds >= 0";
        if (s > kMaxWaitSeconds) return "wait: " + w[0] + " s is longer than a day";
        cmd.op = Op::Wait;
        // Rounds to the nearest whole frame: at 60 frames per second "wait 0.51" is 30.6, so 31
        // frames. A very short wait can round to 0. The upper limit is checked first, which keeps
        // the product small enough for llround.
        cmd.frames = std::llround(s * kFramesPerSecond);
        return {};
    }
    if (auto it = kPointOps.find(word); it != kPointOps.end()) {
        auto w = words(rest);
        double x = 0, y = 0;
        if (w.size() != 2) return word + " needs a design point X Y";
        if (!parseNumber(w[0], x)) return word + ": X '" + w[0] + "' is not a number";
        if (!parseNumber(w[1], y)) return word + ": Y '" + w[1] + "' is not a number";
        cmd.op = it->second;
        cmd.x = float(x);
        cmd.y = float(y);
        return {};
    }
    if (auto it = kBareOps.find(word); it != kBareOps.end()) {
        if (!bareRest.empty()) return word + " takes no argument";
        cmd.op = it->second;
        return {};
    }
    if (word == "key") {
        if (bareRest != "back") return "key: only 'key back' exists";
        cmd.op = Op::KeyBack;
        return {};
    }
    if (word == "type") {
        if (rest.empty()) return "type needs the TEXT to type";
        cmd.op = Op::Type;
        // Takes rest, not bareRest, so blanks at either end of the text are typed too. "type"
        // followed by two blanks types one blank.
        cmd.text = rest;
        return {};
    }
    if (word == "host") {
        if (!oneOf(bareRest, {"saveShareCallback", "resetviewscale", "resetviewscale1"}))
            return "host: '" + bareRest + "' is not saveShareCallback, resetviewscale or resetviewscale1";
        cmd.op = Op::Host;
        cmd.text = bareRest;
        return {};
    }
    if (word == "ad") {
        if (!oneOf(bareRest, {"shown", "none", "missing"}))
            return "ad: '" + bareRest + "' is not shown, none or missing";
        cmd.op = Op::Ad;
        cmd.text = bareRest;
        return {};
    }
    if (word == "review") {
        if (!oneOf(bareRest, {"rate", "decline", "later"}))
            return "review: '" + bareRest + "' is not rate, decline or later";
        cmd.op = Op::Review;
        cmd.text = bareRest;
        return {};
    }
    if (word == "gate") {
        if (!oneOf(bareRest, {"answer", "wrong"})) return "gate: '" + bareRest + "' is not answer or wrong";
        cmd.op = Op::Gate;
        cmd.text = bareRest;
        return {};
    }
    if (word == "screenshot") {
        if (rest.empty()) return "screenshot needs a FILE";
        cmd.op = Op::Screenshot;
        cmd.text = rest;
        return {};
    }
    if (word == "print") {
        auto w = words(rest);
        if (w.empty())
            return "print needs what to print: screen, store KEY, texts, sounds, voice, audio, host or "
                   "analytics";
        if (w[0] == "store") {
            if (w.size() != 2) return "print store needs one KEY";
            cmd.op = Op::PrintStore;
            cmd.key = w[1];
            return {};
        }
        auto it = kPrintOps.find(w[0]);
        if (it == kPrintOps.end())
            return "print: unknown '" + w[0] +
                   "' (screen, store KEY, texts, fit, sounds, voice, audio, host, analytics)";
        if (w.size() != 1) return "print " + w[0] + " takes no argument";
        cmd.op = it->second;
        return {};
    }
    if (word == "expect") {
        std::string what, arg;
        splitWord(rest, what, arg);
        if (what == "store") {
            auto w = words(arg);
            if (w.size() < 2) return "expect store needs KEY VALUE";
            std::string key, value;
            // Two words are guaranteed by now, so key is not empty. The value is everything after
            // the key, so for "coins 1 2" it is "1 2", which isStoreValue refuses; this is how
            // surplus words are caught.
            splitWord(trimLeft(arg), key, value);
            value = trimRight(trimLeft(value));
            if (!isStoreValue(value))
                return "expect store: '" + value + "' is not true, false, missing or a number";
            cmd.op = Op::ExpectStore;
            cmd.key = key;
            cmd.text = value;
            return {};
        }
        if (what == "fit") {
            if (!trimRight(arg).empty()) return "expect fit takes nothing after it";
            cmd.op = Op::ExpectFit;
            return {};
        }
        auto it = kExpectTextOps.find(what);
        if (it == kExpectTextOps.end())
            return "expect: unknown '" + what +
                   "' (screen NAME, store KEY VALUE, text TEXT, no-text TEXT, sound FILE, voice CLIP, fit)";
        if (arg.empty())
            return "expect " + what + " needs " +
                   (what == "sound"    ? "a FILE"
                    : what == "voice"  ? "a CLIP"
                    : what == "screen" ? "a NAME"
                                       : "a TEXT");
        cmd.op = it->second;
        // Kept untrimmed, so a blank at the end of the script line becomes part of the expected
        // text.
        cmd.text = arg;
        return {};
    }
    return "unknown command '" + word + "'";
}

}  // namespace

// Reads the whole script and gathers the errors of all lines instead of stopping at the first. An
// empty result means success.
std::vector<ParseError> parse(const std::string& source, std::vector<Command>& out) {
    std::vector<ParseError> errors;
    std::vector<Command> commands;
    size_t pos = 0;
    int lineNo = 0;
    while (pos < source.size()) {
        size_t nl = source.find('\n', pos);
        std::string line = source.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        // A last line without a line end is still read, while a line end at the very end of the
        // source starts no extra line.
        pos = nl == std::string::npos ? source.size() : nl + 1;
        // Counted before blank and '#' lines are skipped, so the numbers match what an editor
        // shows.
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A UTF-8 byte order mark would otherwise stick to the first word and make it an unknown
        // command, or hide a leading '#'.
        if (lineNo == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);

        std::string body = trimLeft(line);
        if (body.empty() || body[0] == '#') continue;
        Command cmd;
        cmd.line = lineNo;
        std::string error = parseLine(body, cmd);
        if (!error.empty())
            errors.push_back({lineNo, error});
        else
            commands.push_back(std::move(cmd));
    }
    // All or nothing: after any error out keeps its former contents; otherwise they are replaced,
    // not added to.
    if (errors.empty()) out = std::move(commands);
    return errors;
}

}  // namespace qa
