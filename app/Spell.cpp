// SPDX-License-Identifier: MIT
#include "Spell.h"

namespace spell {

namespace {

using Words = std::vector<std::string>;

// Spells whole numbers as lists of words in eight languages, picks plural categories and turns a
// word into a clip name. number takes off the sign, splits very large values and hands the rest to
// one function per language. Most of those cut the number into millions, thousands and the last
// three digits, with a helper for a group under 1000; Hindi and Chinese use their own group sizes.
// Each word or joining particle is a separate piece, since clipName gives each piece its own clip.
void add(Words& out, const Words& more) { out.insert(out.end(), more.begin(), more.end()); }

// --- Spanish ---------------------------------------------------------------------------------
const char* const kEsOnes[30] = {"cero",        "uno",        "dos",         "tres",       "cuatro",
                                 "cinco",       "seis",       "siete",       "ocho",       "nueve",
                                 "diez",        "once",       "doce",        "trece",      "catorce",
                                 "quince",      "dieciséis",  "diecisiete",  "dieciocho",  "diecinueve",
                                 "veinte",      "veintiuno",  "veintidós",   "veintitrés", "veinticuatro",
                                 "veinticinco", "veintiséis", "veintisiete", "veintiocho", "veintinueve"};
// Indexed by the tens digit. The first three are blank because numbers below 30 are single words
// in kEsOnes.
const char* const kEsTens[10] = {"",          "",        "",        "treinta", "cuarenta",
                                 "cincuenta", "sesenta", "setenta", "ochenta", "noventa"};
const char* const kEsHundreds[10] = {
    "",           "ciento",      "doscientos",  "trescientos", "cuatrocientos",
    "quinientos", "seiscientos", "setecientos", "ochocientos", "novecientos"};

// For 1..999; 0 gives no words. `apocope` shortens a final "uno" before a noun or "mil": 21
// becomes "veintiún" and 31 "treinta", "y", "un". Exactly 100 is "cien", while 101 starts with
// "ciento".
Words esUnder1000(int n, bool apocope) {
    Words out;
    if (n == 100) return {"cien"};
    if (n >= 100) out.push_back(kEsHundreds[n / 100]);
    const int r = n % 100;
    if (r == 0) return out;
    if (r < 30) {
        out.push_back(apocope && r == 1 ? "un" : apocope && r == 21 ? "veintiún" : kEsOnes[r]);
    } else {
        out.push_back(kEsTens[r / 10]);
        if (r % 10) {
            out.push_back("y");
            out.push_back(apocope && r % 10 == 1 ? "un" : kEsOnes[r % 10]);
        }
    }
    return out;
}

// number keeps n below 1000000000, so m is at most 999 and the recursion goes one level deep. 2500
// gives "dos", "mil", "quinientos".
Words es(long long n, bool beforeNoun) {
    if (n == 0) return {"cero"};
    Words out;
    const long long m = n / 1000000, t = n / 1000 % 1000, u = n % 1000;
    if (m) {
        if (m == 1) {
            out = {"un", "millón"};
        } else {
            out = es(m, true);
            out.push_back("millones");
        }
    }
    if (t) {
        // 1000 is plain "mil", so a count of one is left out. Other counts stand before "mil" and
        // take the short form whatever beforeNoun says.
        if (t != 1) add(out, esUnder1000(int(t), true));
        out.push_back("mil");
    }
    // Only this last group touches the noun, so only it follows beforeNoun.
    if (u) add(out, esUnder1000(int(u), beforeNoun));
    return out;
}

// --- French ----------------------------------------------------------------------------------
const char* const kFrOnes[17] = {"zéro",  "un",     "deux",     "trois",  "quatre", "cinq",
                                 "six",   "sept",   "huit",     "neuf",   "dix",    "onze",
                                 "douze", "treize", "quatorze", "quinze", "seize"};
const char* const kFrTens[7] = {"", "", "vingt", "trente", "quarante", "cinquante", "soixante"};

// 17 to 19 are made of two pieces: 17 is "dix", "sept". The table therefore ends at 16.
Words frUnder20(int n) {
    if (n < 17) return {kFrOnes[n]};
    return {"dix", kFrOnes[n - 10]};
}

// `last` means no "mille" follows, which decides the plural s of 80: "quatre", "vingts" alone, but
// "quatre", "vingt", "mille" for 80000.
Words frUnder100(int n, bool last) {
    if (n < 20) return frUnder20(n);
    Words out;
    if (n < 70) {
        out.push_back(kFrTens[n / 10]);
        if (n % 10 == 1)
            add(out, {"et", "un"});
        else if (n % 10)
            out.push_back(kFrOnes[n % 10]);
    } else if (n < 80) {
        out.push_back("soixante");
        // The seventies count on from sixty: 76 is "soixante" and 16, "seize". Only 71 takes "et".
        if (n == 71)
            add(out, {"et", "onze"});
        else
            add(out, frUnder20(n - 60));
    } else {
        out.push_back("quatre");
        out.push_back(n == 80 && last ? "vingts" : "vingt");
        // The nineties count on from eighty, so 91 is "quatre", "vingt", "onze", and 81 has no
        // "et".
        if (n > 80) add(out, frUnder20(n - 80));
    }
    return out;
}

// "cent" takes its s only when multiplied and at the very end: 200 is "deux", "cents", 201 is
// "deux", "cent", "un", and 200000 is "deux", "cent", "mille".
Words frUnder1000(int n, bool last) {
    Words out;
    const int h = n / 100, r = n % 100;
    if (h == 1) out.push_back("cent");
    if (h > 1) {
        out.push_back(kFrOnes[h]);
        out.push_back(r == 0 && last ? "cents" : "cent");
    }
    // frUnder100(0) would say "zéro", so the rest is skipped after whole hundreds.
    if (r || h == 0) add(out, frUnder100(r, last));
    return out;
}

Words fr(long long n) {
    if (n == 0) return {"zéro"};
    Words out;
    const long long m = n / 1000000, t = n / 1000 % 1000, u = n % 1000;
    if (m) {
        // "million" is a noun, so the group in front of it keeps its plural s, unlike the one
        // before "mille".
        add(out, frUnder1000(int(m), true));
        out.push_back(m == 1 ? "million" : "millions");
    }
    if (t) {
        // 1000 is "mille" without "un".
        if (t != 1) add(out, frUnder1000(int(t), false));
        out.push_back("mille");
    }
    if (u) add(out, frUnder1000(int(u), true));
    return out;
}

// --- German ----------------------------------------------------------------------------------
const char* const kDeOnes[20] = {"null",     "eins",     "zwei",     "drei",     "vier",
                                 "fünf",     "sechs",    "sieben",   "acht",     "neun",
                                 "zehn",     "elf",      "zwölf",    "dreizehn", "vierzehn",
                                 "fünfzehn", "sechzehn", "siebzehn", "achtzehn", "neunzehn"};
const char* const kDeTens[10] = {"",        "",        "zwanzig", "dreißig", "vierzig",
                                 "fünfzig", "sechzig", "siebzig", "achtzig", "neunzig"};

// Units come before tens: 21 is "ein", "und", "zwanzig". `last` matters only for 1, which is
// "eins" at the end of a number and "ein" before another word.
Words deUnder100(int n, bool last) {
    if (n == 1) return {last ? "eins" : "ein"};
    if (n < 20) return {kDeOnes[n]};
    Words out;
    if (n % 10) {
        out.push_back(n % 10 == 1 ? "ein" : kDeOnes[n % 10]);
        out.push_back("und");
    }
    out.push_back(kDeTens[n / 10]);
    return out;
}

Words deUnder1000(int n, bool last) {
    Words out;
    if (n >= 100) {
        out.push_back(n / 100 == 1 ? "ein" : kDeOnes[n / 100]);
        out.push_back("hundert");
    }
    // `last` is passed on so that 101 ends in "eins" when nothing follows.
    if (n % 100) add(out, deUnder100(n % 100, last));
    return out;
}

Words de(long long n, bool beforeNoun) {
    if (n == 0) return {"null"};
    Words out;
    const long long m = n / 1000000, t = n / 1000 % 1000, u = n % 1000;
    if (m) {
        // "Million" is feminine, so a single one takes "eine" rather than the helper's "eins".
        if (m == 1)
            out.push_back("eine");
        else
            add(out, deUnder1000(int(m), true));
        out.push_back(m == 1 ? "Million" : "Millionen");
    }
    if (t) {
        // One thousand keeps its count here: 1000 is "ein", "tausend".
        add(out, deUnder1000(int(t), false));
        out.push_back("tausend");
    }
    // Before a noun the number does not end the phrase, so 1 becomes "ein" instead of "eins".
    if (u) add(out, deUnder1000(int(u), !beforeNoun));
    return out;
}

// --- Portuguese (Brazil) -----------------------------------------------------------------------
const char* const kPtOnes[20] = {"zero",    "um",     "dois",      "três",      "quatro",  "cinco",   "seis",
                                 "sete",    "oito",   "nove",      "dez",       "onze",    "doze",    "treze",
                                 "catorze", "quinze", "dezesseis", "dezessete", "dezoito", "dezenove"};
const char* const kPtTens[10] = {"",          "",         "vinte",   "trinta",  "quarenta",
                                 "cinquenta", "sessenta", "setenta", "oitenta", "noventa"};
const char* const kPtHundreds[10] = {"",           "cento",      "duzentos",   "trezentos",  "quatrocentos",
                                     "quinhentos", "seiscentos", "setecentos", "oitocentos", "novecentos"};

// "e" joins hundreds, tens and units: 121 is "cento", "e", "vinte", "e", "um". Exactly 100 is
// "cem".
Words ptUnder1000(int n) {
    if (n == 100) return {"cem"};
    Words out;
    if (n >= 100) out.push_back(kPtHundreds[n / 100]);
    const int r = n % 100;
    if (r == 0) return out;
    if (n >= 100) out.push_back("e");
    if (r < 20) {
        out.push_back(kPtOnes[r]);
    } else {
        out.push_back(kPtTens[r / 10]);
        if (r % 10) add(out, {"e", kPtOnes[r % 10]});
    }
    return out;
}

Words pt(long long n) {
    if (n == 0) return {"zero"};
    Words out;
    const long long m = n / 1000000, t = n / 1000 % 1000, u = n % 1000;
    if (m) {
        // The comma in the last branch keeps both additions inside the else, which has no braces.
        if (m == 1)
            out = {"um", "milhão"};
        else
            add(out, ptUnder1000(int(m))), out.push_back("milhões");
    }
    if (t) {
        // "e" comes before the thousands only when they end the number and are below 100 or whole
        // hundreds: 1100000 is "um", "milhão", "e", "cem", "mil".
        if (m && u == 0 && (t < 100 || t % 100 == 0)) out.push_back("e");
        if (t != 1) add(out, ptUnder1000(int(t)));
        out.push_back("mil");
    }
    if (u) {
        // The same rule for the last group: 1100 is "mil", "e", "cem", but 1234 is "mil",
        // "duzentos" and so on, without "e" after "mil".
        if (!out.empty() && (u < 100 || u % 100 == 0)) out.push_back("e");
        add(out, ptUnder1000(int(u)));
    }
    return out;
}

// --- Russian ---------------------------------------------------------------------------------
const char* const kRuOnes[20] = {"ноль",       "один",        "два",        "три",          "четыре",
                                 "пять",       "шесть",       "семь",       "восемь",       "девять",
                                 "десять",     "одиннадцать", "двенадцать", "тринадцать",   "четырнадцать",
                                 "пятнадцать", "шестнадцать", "семнадцать", "восемнадцать", "девятнадцать"};
const char* const kRuTens[10] = {"",          "",           "двадцать",  "тридцать",    "сорок",
                                 "пятьдесят", "шестьдесят", "семьдесят", "восемьдесят", "девяносто"};
const char* const kRuHundreds[10] = {"",        "сто",      "двести",  "триста",    "четыреста",
                                     "пятьсот", "шестьсот", "семьсот", "восемьсот", "девятьсот"};

// `feminine` changes only a final 1 or 2. For 11 and 12, r stays 11 or 12 and the table word is
// used unchanged.
Words ruUnder1000(int n, bool feminine) {
    Words out;
    if (n >= 100) out.push_back(kRuHundreds[n / 100]);
    int r = n % 100;
    if (r >= 20) {
        out.push_back(kRuTens[r / 10]);
        // From here r is the unit alone; a whole ten such as 20 ends before the unit would be read
        // as "ноль".
        r %= 10;
        if (r == 0) return out;
    } else if (r == 0) {
        return out;
    }
    out.push_back(feminine && r == 1 ? "одна" : feminine && r == 2 ? "две" : kRuOnes[r]);
    return out;
}

// The last digit decides, except that 11 to 14 are always "many": 21 gives 0, 22 gives 1, 12 gives
// 2. Used both for the group names here and by pluralCategory.
int ruForm(long long n) {  // 0 one, 1 few, 2 many
    const long long d = n % 10, h = n % 100;
    if (d == 1 && h != 11) return 0;
    if (d >= 2 && d <= 4 && (h < 12 || h > 14)) return 1;
    return 2;
}

Words ru(long long n) {
    if (n == 0) return {"ноль"};
    Words out;
    const long long m = n / 1000000, t = n / 1000 % 1000, u = n % 1000;
    if (m) {
        add(out, ruUnder1000(int(m), false));
        const char* forms[3] = {"миллион", "миллиона", "миллионов"};
        out.push_back(forms[ruForm(m)]);
    }
    if (t) {
        // "тысяча" is feminine, so 21000 is "двадцать", "одна", "тысяча", while millions take the
        // masculine form.
        add(out, ruUnder1000(int(t), true));
        const char* forms[3] = {"тысяча", "тысячи", "тысяч"};
        out.push_back(forms[ruForm(t)]);
    }
    if (u) add(out, ruUnder1000(int(u), false));
    return out;
}

// --- Hindi -----------------------------------------------------------------------------------
const char* const kHi[100] = {
    "शून्य",   "एक",      "दो",     "तीन",    "चार",     "पाँच",    "छह",      "सात",    "आठ",      "नौ",
    "दस",    "ग्यारह",   "बारह",   "तेरह",    "चौदह",    "पन्द्रह",  "सोलह",    "सत्रह",   "अठारह",   "उन्नीस",
    "बीस",   "इक्कीस",   "बाईस",   "तेईस",    "चौबीस",   "पच्चीस",  "छब्बीस",   "सत्ताईस", "अट्ठाईस",  "उनतीस",
    "तीस",   "इकतीस",   "बत्तीस",  "तैंतीस",   "चौंतीस",   "पैंतीस",   "छत्तीस",   "सैंतीस",   "अड़तीस",   "उनतालीस",
    "चालीस", "इकतालीस", "बयालीस", "तैंतालीस", "चौवालीस", "पैंतालीस", "छियालीस", "सैंतालीस", "अड़तालीस", "उनचास",
    "पचास",  "इक्यावन",  "बावन",   "तिरेपन",  "चौवन",    "पचपन",   "छप्पन",    "सत्तावन", "अट्ठावन",  "उनसठ",
    "साठ",   "इकसठ",    "बासठ",   "तिरेसठ",  "चौंसठ",    "पैंसठ",    "छियासठ",  "सड़सठ",   "अड़सठ",    "उनहत्तर",
    "सत्तर",  "इकहत्तर",  "बहत्तर",  "तिहत्तर", "चौहत्तर",  "पचहत्तर", "छिहत्तर",  "सतहत्तर", "अठहत्तर",  "उनासी",
    "अस्सी",  "इक्यासी",  "बयासी",  "तिरासी", "चौरासी",  "पचासी",  "छियासी",  "सत्तासी", "अट्ठासी",  "नवासी",
    "नब्बे",   "इक्यानबे",  "बानबे",   "तिरानबे", "चौरानबे",  "पंचानबे",  "छियानबे",  "सत्तानबे", "अट्ठानबे",  "निन्यानबे"};

// Groups follow Indian counting: 150000 is one "लाख" and fifty "हज़ार". kHi has its own word for
// every number below 100, so no tens and units are put together.
Words hi(long long n) {
    if (n == 0) return {kHi[0]};
    Words out;
    const struct {
        long long size;
        const char* name;
    } groups[] = {{10000000, "करोड़"}, {100000, "लाख"}, {1000, "हज़ार"}, {100, "सौ"}};
    for (const auto& g : groups) {
        const long long k = n / g.size;
        if (k == 0) continue;
        // Only the first group can reach 100, because each later one works on a remainder.
        // 2500000000 is 250 of the first group, and 250 is spelled by the recursion.
        if (k < 100)
            out.push_back(kHi[k]);
        else
            add(out, hi(k));
        out.push_back(g.name);
        n %= g.size;
    }
    // Less than 100 is left, so the table covers it; 0 is skipped because its entry is the word
    // for zero.
    if (n) out.push_back(kHi[n]);
    return out;
}

// --- Chinese (Simplified) ----------------------------------------------------------------------
const char* const kZhDigits[10] = {"〇", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
const char* const kZhUnits[4] = {"", "十", "百", "千"};

// Works in groups of four digits, each spelled with 千, 百, 十 and followed by its group name. A gap
// between spoken digits is read as one 〇 however many zeros it holds.
Words zh(long long n) {
    if (n == 0) return {"〇"};
    Words out;
    const struct {
        long long size;
        const char* name;
    } groups[] = {{100000000, "亿"}, {10000, "万"}, {1, ""}};
    bool zero = false;  // a zero to say before the next digit
    for (const auto& g : groups) {
        int k = int(n / g.size % 10000);
        if (g.size == 100000000) k = int(n / g.size);
        if (k == 0) {
            // Zeros before the first spoken digit are never read, so the flag waits until
            // something has been said.
            if (!out.empty()) zero = true;
            continue;
        }
        // A later group with fewer than four digits has a gap in front: 10500 is 一, 万, 〇, 五, 百.
        if (!out.empty() && k < 1000) zero = true;
        const int digits[4] = {k % 10, k / 10 % 10, k / 100 % 10, k / 1000 % 10};
        for (int pos = 3; pos >= 0; --pos) {
            const int d = digits[pos];
            if (d == 0) {
                if (!out.empty()) zero = true;
                continue;
            }
            // Clearing the flag at once makes a run of zeros a single 〇: 1001 is 一, 千, 〇, 一.
            if (zero) out.push_back(kZhDigits[0]), zero = false;
            // A leading 一 before 十 is dropped, so 15 is 十, 五. Inside a number it stays: 110 is 一,
            // 百, 一, 十.
            if (!(d == 1 && pos == 1 && out.empty())) out.push_back(kZhDigits[d]);
            if (pos) out.push_back(kZhUnits[pos]);
        }
        if (*g.name) out.push_back(g.name);
        // Zeros at the end of a group are not read, so 2500 ends with 百.
        zero = false;
    }
    return out;
}

// --- Arabic ----------------------------------------------------------------------------------
const char* const kArOnes[11] = {"صفر", "واحد", "إثنان",  "ثلاثة", "أربعة", "خمسة",
                                 "ستة", "سبعة", "ثمانية", "تسعة",  "عشرة"};
const char* const kArTens[10] = {"",      "",     "عشرون", "ثلاثون", "أربعون",
                                 "خمسون", "ستون", "سبعون", "ثمانون", "تسعون"};

// Units come before tens, joined by "و" as its own piece. 11 and 12 have their own first word; 13
// to 19 take the unit from kArOnes.
Words arUnder100(int n) {
    if (n <= 10) return {kArOnes[n]};
    if (n == 11) return {"إحدى", "عشر"};
    if (n == 12) return {"إثنا", "عشر"};
    if (n < 20) return {kArOnes[n % 10], "عشر"};
    if (n % 10 == 0) return {kArTens[n / 10]};
    return {kArOnes[n % 10], "و", kArTens[n / 10]};
}

Words arUnder1000(int n) {
    Words out;
    const int h = n / 100, r = n % 100;
    if (h == 1) out.push_back("مائة");
    // 200 is a single dual word; from 300 on the digit is said before the word for hundred.
    if (h == 2) out.push_back("مائتان");
    if (h > 2) add(out, {kArOnes[h], "مائة"});
    if (r) {
        if (h) out.push_back("و");
        add(out, arUnder100(r));
    }
    return out;
}

Words ar(long long n) {
    if (n == 0) return {kArOnes[0]};
    Words out;
    const long long m = n / 1000000, t = n / 1000 % 1000, u = n % 1000;
    if (m) {
        // One million is the noun alone, without a count.
        if (m != 1) add(out, arUnder1000(int(m)));
        out.push_back("مليون");
    }
    if (t) {
        if (!out.empty()) out.push_back("و");
        // The noun changes with the count: one and two thousand are single words, 3 to 10 take the
        // plural, and from 11 on the singular returns after the spelled count.
        if (t == 1)
            out.push_back("ألف");
        else if (t == 2)
            out.push_back("ألفين");
        else if (t <= 10)
            add(out, {kArOnes[t], "آلاف"});
        else
            add(out, arUnder1000(int(t))), out.push_back("ألف");
    }
    if (u) {
        // Groups are joined by "و", but only when something has been said before.
        if (!out.empty()) out.push_back("و");
        add(out, arUnder1000(int(u)));
    }
    return out;
}

struct Minus {
    const char* tag;
    const char* word;
};
// Also serves as the list of known languages: number returns nothing for a tag without a row. A
// new language needs a row here and its own branch in number, whose final else is Arabic.
constexpr Minus kMinus[] = {{"es", "menos"}, {"fr", "moins"}, {"de", "minus"},   {"pt-BR", "menos"},
                            {"ru", "минус"}, {"hi", "ऋण"},    {"zh-Hans", "负"}, {"ar", "ناقص"}};

}  // namespace

std::vector<std::string> number(const std::string& tag, long long n, bool beforeNoun) {
    const char* minus = nullptr;
    for (const Minus& m : kMinus)
        if (tag == m.tag) minus = m.word;
    // An unknown tag, English included, gives no words at all.
    if (!minus) return {};
    Words out;
    if (n < 0) {
        out.push_back(minus);
        // The smallest long long has no positive counterpart, so it is read as
        // 9223372036854775807. From here on n is not negative, and the recursive calls below add
        // no second minus.
        n = n == (-9223372036854775807LL - 1) ? 9223372036854775807LL : -n;
    }
    // Past the millions the count goes on in millions ("mil millones").
    if (n >= 1000000000LL && tag != "zh-Hans" && tag != "hi") {
        // Spanish 2500000000 spells 2500 first and then adds "millones". A lead that is itself
        // 1000000000 or more is split again in the same way.
        Words lead = number(tag, n / 1000000, beforeNoun);
        add(out, lead);
        // Spells two million only to take its last piece, which in Spanish is "millones".
        Words millions = number(tag, 2000000);  // the plural word of "millions"
        out.push_back(millions.back());
        // Skipped when nothing is left, because number gives the word for zero rather than an
        // empty list.
        if (n % 1000000) add(out, number(tag, n % 1000000, beforeNoun));
        return out;
    }
    if (tag == "es")
        add(out, es(n, beforeNoun));
    else if (tag == "fr")
        add(out, fr(n));
    else if (tag == "de")
        add(out, de(n, beforeNoun));
    else if (tag == "pt-BR")
        add(out, pt(n));
    else if (tag == "ru")
        add(out, ru(n));
    else if (tag == "hi")
        add(out, hi(n));
    else if (tag == "zh-Hans")
        add(out, zh(n));
    else
        add(out, ar(n));
    return out;
}

// Picks the ending used in currency clip names such as "cur_EUR_other". The sign does not matter,
// so -1 is treated like 1. The results are string literals and stay valid.
const char* pluralCategory(const std::string& tag, long long n) {
    if (n < 0) n = -n;
    if (tag == "ru") {
        const int f = ruForm(n);
        return f == 0 ? "one" : f == 1 ? "few" : "many";
    }
    if (tag == "ar") {
        // 0, 1 and 2 are tested on the whole number, the rest on its last two digits: 103 is
        // "few", 111 is "many", and 100 to 102 are "other".
        const long long h = n % 100;
        if (n == 0) return "zero";
        if (n == 1) return "one";
        if (n == 2) return "two";
        if (h >= 3 && h <= 10) return "few";
        if (h >= 11) return "many";
        return "other";
    }
    if (tag == "zh-Hans") return "other";
    // Whole millions have their own category in these two languages; 0 is excluded because it also
    // divides evenly.
    if ((tag == "es" || tag == "fr") && n != 0 && n % 1000000 == 0) return "many";
    // These languages count 0 with the singular; the final line gives "one" to 1 alone.
    if (tag == "fr" || tag == "pt-BR" || tag == "hi") return n == 0 || n == 1 ? "one" : "other";
    return n == 1 ? "one" : "other";
}

// Writes each byte as two hex digits, so accented or non-Latin words become plain ASCII names:
// "un" gives "n_756e".
std::string clipName(const std::string& piece) {
    static const char* hex = "0123456789abcdef";
    std::string out = "n_";
    // The bytes must be unsigned: a negative char would make the shifted index negative.
    for (unsigned char c : piece) {
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

}  // namespace spell
