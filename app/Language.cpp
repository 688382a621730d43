// SPDX-License-Identifier: MIT
#include "Language.h"

#include <algorithm>
#include <cctype>

#include "ScreenFrame.h"
#include "StoreKeys.h"
#include "catalogs.h"
#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/catalog.h"
#include "engine/log.h"
#include "engine/text_shaper.h"
#include "engine/texture.h"
#include "locale_table.h"

namespace lang {

namespace {

// Holds the current language and currency and switches everything that depends on them.
// applyAtLaunch() and set() both end in applyChoice(), which replaces the message catalogue, the
// asset layers, the writing direction and the voice; tr(), trc() and trn() then read that
// catalogue. request() has to come before applyAtLaunch() for its tags to count. Positions in this
// table have a meaning: English must stay first and en-XA last, and match() returns those of pt-BR
// and zh-Hans as plain numbers, so a new row must not shift them.
const std::vector<Language> kLanguages = {
    {"en", "English", 1, false},
    {"es", "Espa\u00f1ol", 2, false},
    {"fr", "Fran\u00e7ais", 3, false},
    {"de", "Deutsch", 4, false},
    {"pt-BR", "Portugu\u00eas (Brasil)", 5, false},
    {"ru", "\u0420\u0443\u0441\u0441\u043a\u0438\u0439", 6, false},
    {"hi", "\u0939\u093f\u0928\u094d\u0926\u0940", 7, false},
    {"zh-Hans", "\u7b80\u4f53\u4e2d\u6587", 8, false},
    {"ar", "\u0627\u0644\u0639\u0631\u0628\u064a\u0629", 9, true},
    {"en-XA", "[\u00c9\u00f1\u011d\u013e\u00ee\u0161\u0125 \u03c1\u0161\u00e9\u00fb\u0111\u00f6]", 99, false},
};

// ISO 4217 numeric codes: the saved "currency" value.
struct CurrencyCode {
    const char* code;
    int number;
};
// ARS is written 32 though ISO prints 032, because a leading zero would make the number octal
// (26). No row has 0, which currencyNumber() returns for an unknown code.
constexpr CurrencyCode kCurrencyNumbers[] = {
    {"USD", 840}, {"EUR", 978}, {"GBP", 826}, {"BRL", 986}, {"RUB", 643}, {"INR", 356},
    {"CNY", 156}, {"EGP", 818}, {"SAR", 682}, {"AED", 784}, {"MXN", 484}, {"ARS", 32},
    {"COP", 170}, {"CAD", 124}, {"CHF", 756}, {"MAD", 504},
};

// These starting values also serve as the state before launch: applyChoice() compares against them
// to see whether anything changed.
int gIndex = 0;
std::string gCurrency = "USD";
// Constant-initialised: true once a language was applied (the page may report files before the
// program's own start-up has run).
bool gApplied = false;
std::vector<std::string> gRequested;
bool gForced = false;
// A static inside the function is built on first use, so a text can be asked for while other
// globals are still being initialised.
eng::Catalog& catalog() {
    static eng::Catalog c;
    return c;
}

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

int currencyNumber(const std::string& code) {
    for (const CurrencyCode& c : kCurrencyNumbers)
        if (code == c.code) return c.number;
    return 0;
}

// An unknown number gives an empty string, which applyAtLaunch() takes as "nothing saved".
std::string currencyOfNumber(int number) {
    for (const CurrencyCode& c : kCurrencyNumbers)
        if (c.number == number) return c.code;
    return {};
}

bool known(const std::string& code) {
    for (const char* c : localeTable::kCurrencies)
        if (code == c) return true;
    return false;
}

// Clearing comes first, so a language without a catalogue shows the English source texts instead
// of those of the previous language.
void loadCatalog(const char* tag) {
    catalog().clear();
    for (size_t i = 0; i < catalogs::kCount; ++i) {
        if (std::string(catalogs::kAll[i].tag) != tag) continue;
        std::vector<uint8_t> bytes(catalogs::kAll[i].data, catalogs::kAll[i].data + catalogs::kAll[i].size);
        if (!catalog().load(bytes)) eng::log("language %s: its catalogue cannot be read", tag);
    }
}

// The voice: the base clips, then the language's own (its phrases, number words and the names
// of the currencies), which take the place of the English ones of the same name.
void loadVoice(int index) {
    eng::AudioEngine& audio = eng::AudioEngine::instance();
    audio.clearVoiceClips();
    audio.loadVoiceClips("voice/clips.txt");
    if (index != 0) audio.loadVoiceClips("voice/clips_lang.txt");
}

// The index must be valid, as it is not checked here; set() and applyAtLaunch() see to that. For
// German with EUR the layers are "lang/de" and "currency/EUR"; English has only the currency
// layer. The layers are set before the textures are dropped and the voice is loaded, so that files
// are looked up in the new ones.
void applyChoice(int index, const std::string& currency) {
    const bool changed = index != gIndex || currency != gCurrency;
    gApplied = true;
    gIndex = index;
    gCurrency = currency;
    loadCatalog(kLanguages[size_t(index)].tag);
    std::vector<std::string> layers;
    if (index != 0) layers.push_back(std::string("lang/") + kLanguages[size_t(index)].tag);
    layers.push_back("currency/" + currency);
    eng::assets::setLayers(layers);
    eng::text::setRightToLeft(kLanguages[size_t(index)].rightToLeft);
    if (changed) eng::TextureCache::instance().clear();
    loadVoice(index);
}

}  // namespace

const std::vector<Language>& all() { return kLanguages; }

// Splits the tag, checks its parts, then picks out script and region. "es_MX.UTF-8@euro" becomes
// "es-MX", gives the region "MX" and returns 1. A malformed tag returns -1 and leaves `regionOut`
// untouched, while a well-formed tag of an unsupported language returns -1 with its region
// written.
int match(const std::string& tagIn, std::string* regionOut) {
    // POSIX locale names: "es_MX.UTF-8@euro"; "C" and "POSIX" name no language.
    std::string tag = tagIn.substr(0, tagIn.find_first_of(".@"));
    std::replace(tag.begin(), tag.end(), '_', '-');
    std::vector<std::string> parts;
    // `<=` lets a trailing '-' produce an empty last part, so "es-" is rejected below instead of
    // passing as "es".
    for (size_t start = 0; start <= tag.size();) {
        size_t end = tag.find('-', start);
        if (end == std::string::npos) end = tag.size();
        parts.push_back(tag.substr(start, end - start));
        start = end + 1;
    }
    if (parts.empty() || parts[0].size() < 2 || parts[0].size() > 8) return -1;
    for (const std::string& p : parts)
        if (p.empty() || p.size() > 8 || !std::all_of(p.begin(), p.end(), [](char c) {
                return std::isalnum(static_cast<unsigned char>(c)) != 0;
            }))
            return -1;
    const std::string language = lower(parts[0]);
    std::string script, region;
    for (size_t i = 1; i < parts.size(); ++i) {
        const std::string p = lower(parts[i]);
        // A script counts only before the region and must begin with a letter, so a variant such
        // as "1996" is not taken for one. A region is two letters or three characters starting
        // with a digit, as in "419"; the first one found is kept.
        if (p.size() == 4 && script.empty() && region.empty() &&
            std::isalpha(static_cast<unsigned char>(p[0])))
            script = p;
        else if ((p.size() == 2 && std::isalpha(static_cast<unsigned char>(p[0]))) ||
                 (p.size() == 3 && std::isdigit(static_cast<unsigned char>(p[0]))))
            region = region.empty() ? p : region;
        else if (p.size() == 1)
            break;  // extensions and private use
    }
    // Upper case again, for the comparisons below and with the region table.
    for (char& c : region) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (regionOut) *regionOut = region;
    if (language == "en" && region == "XA") return int(kLanguages.size()) - 1;
    if (language == "zh") {
        // Simplified Chinese only: a Traditional tag looks for the next language.
        if (script == "hant" || (script.empty() && (region == "TW" || region == "HK" || region == "MO")))
            return -1;
        // The position of zh-Hans in kLanguages, as 4 below is that of pt-BR. Both need their own
        // case because the loop compares the bare language, and "zh" or "pt" equals no tag there.
        return 7;
    }
    if (language == "pt") return 4;
    // Stops before the last row: en-XA is reached only through its region, above.
    for (size_t i = 0; i + 1 < kLanguages.size(); ++i)
        if (language == kLanguages[i].tag) return int(i);
    return -1;
}

void request(std::vector<std::string> tags, bool forced) {
    gRequested = std::move(tags);
    // Forced implies at least one tag, which lets applyAtLaunch() read gRequested[0] unchecked.
    gForced = forced && !gRequested.empty();
}

// The region wins over the language; one that is not in the table falls through to the language's
// own currency, and USD is the last resort.
std::string defaultCurrency(int language, const std::string& region) {
    if (!region.empty())
        for (const auto& rc : localeTable::kRegionCurrencies)
            if (region == rc.region) return rc.currency;
    const std::string tag = kLanguages[size_t(std::clamp(language, 0, int(kLanguages.size()) - 1))].tag;
    for (const auto& n : localeTable::kNumbers)
        if (tag == n.tag) return n.currency;
    return "USD";
}

void applyAtLaunch() {
    int index = -1;
    std::string region;
    const eng::Store& s = store();
    if (gForced) {
        index = match(gRequested[0], &region);
    } else if (s.has(keys::language)) {
        const int id = s.getIntegerForKey(keys::language);
        // Compares the saved id, not the position. An id that no row has leaves the index at -1,
        // and the system's tags are tried next.
        for (size_t i = 0; i < kLanguages.size(); ++i)
            if (kLanguages[i].storeId == id) index = int(i);
    }
    // A forced tag that fits nothing skips the system's tags and ends in English.
    if (index < 0 && !gForced)
        for (const std::string& tag : gRequested)
            if ((index = match(tag, &region)) >= 0) break;
    // A failed match may have left its region behind: with only "ja-JP" asked for, "JP" must not
    // choose the currency for English.
    if (index < 0) index = 0, region.clear();
    std::string currency;
    // A saved currency holds even when the language is forced.
    if (s.has(keys::currency)) currency = currencyOfNumber(s.getIntegerForKey(keys::currency));
    if (currency.empty() || !known(currency)) currency = defaultCurrency(index, region);
    applyChoice(index, currency);
}

void set(int language, const std::string& currency, bool save) {
    // A bad index or an unknown currency changes nothing and saves nothing.
    if (language < 0 || language >= int(kLanguages.size()) || !known(currency)) return;
    applyChoice(language, currency);
    if (save) {
        storeInt(keys::language, kLanguages[size_t(language)].storeId);
        storeInt(keys::currency, currencyNumber(currency));
    }
}

void filesArrived() {
    eng::assets::refresh();
    // English with another currency goes on, since the currency has a layer of its own.
    if (!gApplied || (gIndex == 0 && gCurrency == "USD")) return;  // nothing of the base is taken over
    eng::TextureCache::instance().clear();
    loadVoice(gIndex);
}

int currentIndex() { return gIndex; }
const Language& current() { return kLanguages[size_t(gIndex)]; }
bool rightToLeft() { return current().rightToLeft; }
const std::string& currency() { return gCurrency; }

std::vector<std::string> currencies() {
    return std::vector<std::string>(std::begin(localeTable::kCurrencies), std::end(localeTable::kCurrencies));
}

const char* tr(const char* msgid) {
    if (catalog().empty()) return msgid;
    std::string_view s = catalog().get(msgid);
    return s.data() == msgid ? msgid : s.data();
}

const char* trc(const char* context, const char* msgid) {
    if (catalog().empty()) return msgid;
    return catalog().get(msgid, context).data();
}

const char* trn(const char* singular, const char* plural, long long n) {
    // The English rule, used while no catalogue is loaded: 1 takes the singular, 0 and all other
    // numbers the plural.
    if (catalog().empty()) return n == 1 ? singular : plural;
    return catalog().getPlural(singular, plural, n).data();
}

}  // namespace lang
