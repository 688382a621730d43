// SPDX-License-Identifier: MIT
// QA scripts: any text is either accepted as commands or refused with line errors.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/headless/qa_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string source(reinterpret_cast<const char*>(data), size);
    std::vector<qa::Command> commands;
    const auto errors = qa::parse(source, commands);
    for (const auto& e : errors)
        if (e.line < 1 || e.message.empty()) std::abort();
    if (errors.empty())
        for (const auto& c : commands)
            if (c.line < 1 || c.frames < 0) std::abort();
    return 0;
}
