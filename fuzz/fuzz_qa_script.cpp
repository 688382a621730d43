// SPDX-License-Identifier: MIT
// QA scripts: any text is either accepted as commands or refused with line errors.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/headless/qa_script.h"

namespace {

// Parses arbitrary bytes as a script and aborts when the result breaks a rule of qa::parse. Errors
// must carry a line from 1 up and a message, and accepted commands a line from 1 up and no
// negative frame count. The script is then parsed again with its line ends rewritten, and both
// results must match.
bool sameCommands(const std::vector<qa::Command>& a, const std::vector<qa::Command>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const qa::Command &p = a[i], &q = b[i];
        if (p.line != q.line || p.op != q.op || p.frames != q.frames || p.key != q.key || p.text != q.text)
            return false;
        // Bits are compared, not values: a nan matches the same nan, while 0 and -0 differ.
        if (std::memcmp(&p.x, &q.x, sizeof p.x) != 0 || std::memcmp(&p.y, &q.y, sizeof p.y) != 0)
            return false;
    }
    return true;
}

bool sameErrors(const std::vector<qa::ParseError>& a, const std::vector<qa::ParseError>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].line != b[i].line || a[i].message != b[i].message) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string source(reinterpret_cast<const char*>(data), size);
    std::vector<qa::Command> commands;
    const auto errors = qa::parse(source, commands);
    for (const auto& e : errors)
        if (e.line < 1 || e.message.empty()) std::abort();
    if (errors.empty())
        for (const auto& c : commands)
            if (c.line < 1 || c.frames < 0) std::abort();

    // Line ends written "\r\n" read exactly as "\n".
    if (source.find('\r') != std::string::npos) return 0;
    std::string crlf;
    for (char ch : source) {
        // "a\nb" becomes "a\r\nb", so line numbers must come out the same too.
        if (ch == '\n') crlf += '\r';
        crlf += ch;
    }
    std::vector<qa::Command> crlfCommands;
    const auto crlfErrors = qa::parse(crlf, crlfCommands);
    if (!sameErrors(errors, crlfErrors)) std::abort();
    // Commands are compared only for an accepted script; a refused one has to match in its errors
    // alone.
    if (errors.empty() && !sameCommands(commands, crlfCommands)) std::abort();
    return 0;
}
