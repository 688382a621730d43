// SPDX-License-Identifier: MIT
// The game's language and currency: which one is chosen (the command line, the saved choice,
// the system), the words of the message catalogue (po/LL.po, compiled into the game) and the
// asset layers that go with them (assets/lang/TAG/, assets/currency/CODE/).
#pragma once
#include <string>
#include <vector>

namespace lang {

struct Language {
    const char* tag;   // BCP 47, as in po/ and assets/lang/
    const char* name;  // in the language itself ("Español")
    int storeId;       // the saved "language" value; never reused
    bool rightToLeft;
};

/// The languages, English (the source language) first.
const std::vector<Language>& all();
/// The supported language for one BCP 47 tag ("es-MX" -> es, "zh-CN" -> zh-Hans, "pt" ->
/// pt-BR, "de_AT.UTF-8" as POSIX writes it too); -1 when none fits. `region` receives the
/// tag's region ("MX"), empty when it names none.
int match(const std::string& tag, std::string* region = nullptr);

/// What the platform asks for at launch: preferred tags, best first; `forced` when the first
/// came from --lang (it wins over the saved choice and is not saved).
void request(std::vector<std::string> tags, bool forced);
/// Chooses the language and currency at launch: a forced tag, else the saved choice, else the
/// first system tag that matches, else English; then the region's (or language's) currency
/// unless one was saved.
void applyAtLaunch();
/// Files came that were not there before (a pack of the web page): the language's pictures and
/// voice are looked up again; screens made from now on show them.
void filesArrived();
/// Switches language and currency at once (ISO 4217 code), saving both when `save`.
void set(int language, const std::string& currency, bool save);

int currentIndex();
const Language& current();
bool rightToLeft();
/// The ISO 4217 code of the currency money is shown in.
const std::string& currency();
/// The currency codes a grown-up can choose.
std::vector<std::string> currencies();
/// The usual currency for a language (and a region, when its currency is one of ours).
std::string defaultCurrency(int language, const std::string& region = {});

/// The translation of a marked text (English when the catalogue has none).
const char* tr(const char* msgid);
/// The same in a context, for one English word that is translated two ways.
const char* trc(const char* context, const char* msgid);
/// The translation for the number `n` of a text with plural forms.
const char* trn(const char* singular, const char* plural, long long n);

}  // namespace lang

using lang::tr;
using lang::trc;
