// SPDX-License-Identifier: MIT
// Keys of the saved game state, letter for letter as they are stored.
#pragma once

namespace keys {
constexpr const char* isGameLaunchFirstTime = "isGameLaunchFirstTime";  // bool
constexpr const char* isMusicOn = "isMusicOn";                          // bool
constexpr const char* isSoundOn = "isSoundOn";                          // bool
constexpr const char* isReviewCancle = "isReviewCancle";     // int: 0 may offer, 1 rated, 2 not this launch
constexpr const char* Current_Balence = "Current_Balence";   // int, whole dollars
constexpr const char* password_reset = "password_reset";     // bool: a complete PIN was typed
constexpr const char* Pssword_fmt = "Pssword_%d";            // int digit 0..9, i = 1..4
constexpr const char* Pssword_bool_fmt = "Pssword_bool_%d";  // bool slot filled, i = 1..4
constexpr const char* AdScaleRatio = "AdScaleRatio";         // float
constexpr const char* isReadAloudOn = "isReadAloudOn";       // bool, missing = on; written when switched
// The grown-ups' choice of language and money, written only when chosen in the corner. Both are
// integers, a type every build reads; a build that knows neither keeps them as they are.
constexpr const char* language = "language";  // int: the language's id (lang::Language::storeId)
constexpr const char* currency = "currency";  // int: ISO 4217 number of the currency (978 euro)
constexpr const char* gateWrongAnswers = "gateWrongAnswers";  // int: wrong answers in a row at the gate
constexpr const char* gateClosedFor = "gateClosedFor";        // float: seconds the gate stays closed
}  // namespace keys
