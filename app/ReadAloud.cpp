// SPDX-License-Identifier: MIT
#include "ReadAloud.h"

#include "Language.h"
#include "ScreenFrame.h"
#include "Spell.h"
#include "StoreKeys.h"
#include "engine/audio.h"
#include "engine/node.h"

namespace readAloud {

namespace {

const char* const kOnes[20] = {"zero",    "one",     "two",       "three",    "four",
                               "five",    "six",     "seven",     "eight",    "nine",
                               "ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                               "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
const char* const kTens[10] = {"",      "",      "twenty",  "thirty", "forty",
                               "fifty", "sixty", "seventy", "eighty", "ninety"};

// 1..999
void underThousand(int n, Phrase& out) {
    if (n >= 100) {
        out.push_back(kOnes[n / 100]);
        out.push_back("hundred");
        n %= 100;
    }
    if (n >= 20) {
        out.push_back(kTens[n / 10]);
        n %= 10;
        if (n) out.push_back(kOnes[n]);
    } else if (n > 0) {
        out.push_back(kOnes[n]);
    }
}

}  // namespace

bool isOn() {
    const eng::Store& s = store();
    return !s.has(keys::isReadAloudOn) || s.getBoolForKey(keys::isReadAloudOn);
}

void setOn(bool on) {
    storeBool(keys::isReadAloudOn, on);
    if (!on) eng::AudioEngine::instance().stopVoice();
}

void say(const Phrase& phrase) {
    if (isOn()) eng::AudioEngine::instance().speak(phrase);
}

void sayAfter(const Phrase& phrase) {
    if (isOn()) eng::AudioEngine::instance().speakAfter(phrase);
}

namespace {
std::string gName;  // the last button name said
}

void sayName(const std::string& clip) {
    gName = clip;
    say({clip});
}

void sayFirst(const Phrase& phrase) {
    const eng::AudioEngine& audio = eng::AudioEngine::instance();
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
    for (const char* form : {spell::pluralCategory(lang::current().tag, n), "other"})
        if (audio.hasVoiceClip(base + form)) return {base + form};
    return {};
}

Phrase number(long long n) {
    if (otherLanguage()) return spoken(n, false);
    Phrase out;
    if (n == 0) return {"zero"};
    unsigned long long u =
        n < 0 ? 0ull - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
    if (n < 0) out.push_back("minus");
    const struct {
        unsigned long long size;
        const char* name;
    } groups[] = {{1000000000ull, "billion"}, {1000000ull, "million"}, {1000ull, "thousand"}};
    for (const auto& g : groups) {
        if (u < g.size) continue;
        // More than 999 billions count on in billions.
        Phrase lead = number(static_cast<long long>(u / g.size));
        out.insert(out.end(), lead.begin(), lead.end());
        out.push_back(g.name);
        u %= g.size;
    }
    underThousand(int(u), out);
    return out;
}

Phrase dollars(long long n) {
    if (otherLanguage()) return join({spoken(n, true), currencyName(n)});
    if (lang::currency() != "USD") return join({number(n), currencyName(n)});
    Phrase out = number(n);
    out.push_back(n == 1 || n == -1 ? "dollar" : "dollars");
    return out;
}

Phrase dollarsIn(const std::string& text) {
    long long n = 0;
    bool negative = false;
    for (char c : text) {
        if (c == '-') negative = true;
        if (c < '0' || c > '9') continue;
        if (n < 100000000000000ll) n = n * 10 + (c - '0');
    }
    return dollars(negative ? -n : n);
}

Phrase join(std::initializer_list<Phrase> parts) {
    Phrase out;
    for (const Phrase& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

void ShownWatch::add(eng::Node* node, Phrase phrase) {
    add(node, [phrase = std::move(phrase)] { return phrase; });
}

void ShownWatch::add(eng::Node* node, std::function<Phrase()> phrase) {
    entries_.push_back({node, std::move(phrase), node->isVisible()});
}

void ShownWatch::settle() {
    for (Entry& e : entries_) e.shown = e.node->isVisible();
}

void ShownWatch::look(bool afterCurrent) {
    Phrase phrase;
    for (Entry& e : entries_) {
        const bool shown = e.node->isVisible();
        if (shown && !e.shown) phrase = join({phrase, e.phrase()});
        e.shown = shown;
    }
    if (phrase.empty()) return;
    if (afterCurrent)
        sayAfter(phrase);
    else
        say(phrase);
}

}  // namespace readAloud
