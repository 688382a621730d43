// SPDX-License-Identifier: MIT
#include "system_language.h"

#include <cstdlib>

namespace posix {

namespace {
bool namesLanguage(const std::string& v) {
    // rfind from position 0 matches only a prefix, so "C.UTF-8" is refused like plain "C".
    return !v.empty() && v != "C" && v != "POSIX" && v.rfind("C.", 0) != 0;
}
}  // namespace

std::vector<std::string> systemLanguages() {
    std::vector<std::string> out;
    std::string locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        // An empty variable counts as unset; LC_ALL=C still ends the search, so LANG is then
        // ignored.
        if (v && *v) {
            locale = v;
            break;
        }
    }
    // GNU gettext reads LANGUAGE only when the locale is not "C"; so do we.
    if (const char* list = std::getenv("LANGUAGE"); list && namesLanguage(locale)) {
        std::string s = list;
        // "es:en" puts start at 0, 3, then 6, past the size of 5; empty entries are dropped by
        // namesLanguage.
        for (size_t start = 0; start <= s.size();) {
            size_t end = s.find(':', start);
            if (end == std::string::npos) end = s.size();
            if (std::string item = s.substr(start, end - start); namesLanguage(item)) out.push_back(item);
            start = end + 1;
        }
    }
    // Added last, after the LANGUAGE entries, and may repeat one of them.
    if (namesLanguage(locale)) out.push_back(locale);
    return out;
}

LanguageChoice languageChoice(const std::string& langOption, bool useSystem) {
    if (!langOption.empty()) return {{langOption}, true};
    if (useSystem) return {systemLanguages(), false};
    return {};
}

}  // namespace posix
