// SPDX-License-Identifier: MIT
#include "ReadAloud.h"

#include <string_view>

#include "Language.h"
#include "ScreenFrame.h"
#include "Spell.h"
#include "StoreKeys.h"
#include "engine/audio.h"
#include "engine/node.h"

namespace readAloud {

// Turns amounts, digits and prompts into lists of voice clip names and hands them to the audio
// engine while read aloud is on. Number phrases come from the English tables here or, when another
// language is set, from spell's words turned into clip names. say and sayAfter keep the last
// non-empty phrase, which sayAgain repeats. ShownWatch compares the visibility of its nodes
// between looks and passes what has newly appeared to those same two functions. The assert keeps
// kPause equal, as text, to the engine's own pause entry.
static_assert(std::string_view(kPause) == eng::AudioEngine::kPause);

namespace {

// English numbers, in the pieces tools/assets/gen_voice.py makes: "1".."99" and "100".."900"
// ("five hundred") for a group of three digits, then the group's name. Another language gives its
// own table and underThousand.
struct Group {
    unsigned long long size;
    const char* clip;
};
// Rows run from the largest size down, because say takes one group off the number and leaves the
// remainder to the rows after it.
constexpr Group kGroups[] = {{1000000000ull, "billion"}, {1000000ull, "million"}, {1000ull, "thousand"}};
constexpr const char* kZero = "0";
constexpr const char* kMinus = "minus";
constexpr const char* kDollar = "dollar";
constexpr const char* kDollars = "dollars";

// 1..999
void underThousand(int n, Phrase& out) {
    if (n >= 100) out.push_back(std::to_string(n / 100 * 100));
    if (n % 100) out.push_back(std::to_string(n % 100));
}

// Adds nothing for 0, so number handles zero itself. 2500 skips two rows, recurses with 2, adds
// "thousand" and leaves 500 for underThousand.
void say(unsigned long long u, Phrase& out) {
    for (const Group& g : kGroups) {
        if (u < g.size) continue;
        // More than 999 billions count on in billions.
        say(u / g.size, out);
        out.push_back(g.clip);
        u %= g.size;
    }
    underThousand(int(u), out);
}

}  // namespace

bool isOn() {
    const eng::Store& s = store();
    return !s.hasBool(keys::isReadAloudOn) || s.getBoolForKey(keys::isReadAloudOn);  // another type: missing
}

void setOn(bool on) {
    storeBool(keys::isReadAloudOn, on);
    if (!on) eng::AudioEngine::instance().stopVoice();
}

namespace {
// Stays set after the name has ended; sayFirst compares it with the clip playing now.
std::string gName;  // the last button name said
Phrase gLast;       // the last prompt, for the say-again button
}  // namespace

void say(const Phrase& phrase) {
    // Kept even while read aloud is off, so sayAgain has the latest prompt once it is switched on.
    // An empty phrase leaves the old prompt in place.
    if (!phrase.empty()) gLast = phrase;
    if (isOn()) eng::AudioEngine::instance().speak(phrase);
}

void sayAfter(const Phrase& phrase) {
    if (!phrase.empty()) gLast = phrase;
    if (isOn()) eng::AudioEngine::instance().speakAfter(phrase);
}

void sayAgain() {
    if (isOn()) eng::AudioEngine::instance().speak(gLast);
}

Phrase forMessage(const std::string& message) {
    const struct {
        const char* message;
        const char* clip;
    } clips[] = {{"Do you want to quit?", "want_to_quit"}};
    for (const auto& c : clips)
        if (message == c.message) return {c.clip};
    return {};
}

void sayName(const std::string& clip) {
    gName = clip;
    say({clip});
}

void sayFirst(const Phrase& phrase) {
    const eng::AudioEngine& audio = eng::AudioEngine::instance();
    // Waits only while the button's name is playing with nothing queued behind it; otherwise the
    // previous screen's words are cut.
    if (!gName.empty() && audio.currentClip() == gName && !audio.hasMoreToSay())
        sayAfter(phrase);
    else
        say(phrase);
}

void quiet() { eng::AudioEngine::instance().stopVoice(); }

// The language's own words for numbers and money (app/Spell.h); English below.
bool otherLanguage() { return lang::currentIndex() != 0 && std::string(lang::current().tag) != "en-XA"; }

Phrase spoken(long long n, bool beforeNoun) {
    Phrase out;
    for (const std::string& piece : spell::number(lang::current().tag, n, beforeNoun))
        out.push_back(spell::clipName(piece));
    return out;
}

// The currency's name in the plural form for `n` ("cur_EUR_other"); none without its clip.
Phrase currencyName(long long n) {
    const std::string base = "cur_" + lang::currency() + "_";
    const eng::AudioEngine& audio = eng::AudioEngine::instance();
    // Tries the exact plural form first, then "other", so a currency with a single recorded form
    // still gets its name.
    for (const char* form : {spell::pluralCategory(lang::current().tag, n), "other"})
        if (audio.hasVoiceClip(base + form)) return {base + form};
    return {};
}

Phrase number(long long n) {
    if (otherLanguage()) return spoken(n, false);
    if (n == 0) return {kZero};
    Phrase out;
    if (n < 0) out.push_back(kMinus);
    // Negating as unsigned also gives the right magnitude for the smallest long long, whose
    // positive value does not fit the signed type.
    say(n < 0 ? 0ull - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n), out);
    return out;
}

Phrase dollars(long long n) {
    // The number stands before a noun here, which changes its ending in some languages: Spanish 1
    // is "un", not "uno".
    if (otherLanguage()) return join({spoken(n, true), currencyName(n)});
    if (lang::currency() != "USD") return join({number(n), currencyName(n)});
    Phrase out = number(n);
    out.push_back(n == 1 || n == -1 ? kDollar : kDollars);
    return out;
}

Phrase digits(const std::string& text) {
    Phrase out;
    for (char c : text) {
        if (c < '0' || c > '9') continue;
        // Added before each digit but the first, so the phrase neither starts nor ends with a
        // pause.
        if (!out.empty()) out.push_back(kPause);
        if (otherLanguage())
            out = join({out, spoken(c - '0', false)});
        else
            out.push_back(std::string(1, c));
    }
    return out;
}

Phrase dollarsIn(const std::string& text) {
    long long n = 0;
    bool negative = false;
    for (char c : text) {
        if (c == '-') negative = true;
        if (c < '0' || c > '9') continue;
        // Stops taking digits once n has 15 of them, so neither this step nor the negation below
        // can overflow. "$2,500" gives 2500, as other characters are skipped.
        if (n < 100000000000000ll) n = n * 10 + (c - '0');
    }
    return dollars(negative ? -n : n);
}

Phrase join(std::initializer_list<Phrase> parts) {
    Phrase out;
    for (const Phrase& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

void ShownWatch::add(eng::Node* node, Phrase phrase, bool after) {
    add(
        node, [phrase = std::move(phrase)] { return phrase; }, after);
}

void ShownWatch::add(eng::Node* node, std::function<Phrase()> phrase, bool after) {
    // A node already visible when added counts as seen; it must hide and show again before look
    // says it.
    entries_.push_back({node, std::move(phrase), node->isVisible(), after});
}

void ShownWatch::settle() {
    for (Entry& e : entries_) e.shown = e.node->isVisible();
}

void ShownWatch::look(bool afterCurrent) {
    Phrase phrase;
    for (Entry& e : entries_) {
        const bool shown = e.node->isVisible();
        if (shown && !e.shown) {
            Phrase words = e.phrase();
            if (!words.empty()) phrase = join({phrase, {kPause}, words});
            // Each part brings its own pause in front: two nodes give pause, a, pause, b, and the
            // first pause is erased after the loop. One waiting entry with words makes the whole
            // phrase wait.
            afterCurrent = afterCurrent || (e.after && !words.empty());
        }
        // Updated even when the phrase was empty, so such a node is not asked again until it has
        // been hidden.
        e.shown = shown;
    }
    if (!phrase.empty()) phrase.erase(phrase.begin());  // the pause in front
    if (phrase.empty()) return;
    if (afterCurrent)
        sayAfter(phrase);
    else
        say(phrase);
}

}  // namespace readAloud
