// SPDX-License-Identifier: MIT
// Leaks inside system libraries that the desktop opens and keeps for the whole run, left out of
// LeakSanitizer's report in sanitizer builds (the hook is unused elsewhere).

// fontconfig's configuration, made by FcInit, lives until the process ends.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
