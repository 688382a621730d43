// SPDX-License-Identifier: MIT
// The languages the user's session asks for, as POSIX environments name them.
#pragma once
#include <string>
#include <vector>

namespace posix {

/// The session's languages, best first: the entries of $LANGUAGE (a colon-separated list),
/// then the first set of $LC_ALL, $LC_MESSAGES, $LANG. "C" and "POSIX" name none. Values are
/// as set ("es_MX.UTF-8"); lang::match reads that form.
std::vector<std::string> systemLanguages();

/// The languages of a run: `--lang` alone when given (forced), else the system's on the
/// desktop, else none (headless: English).
struct LanguageChoice {
    std::vector<std::string> tags;
    bool forced = false;
};
LanguageChoice languageChoice(const std::string& langOption, bool useSystem);

}  // namespace posix
