// SPDX-License-Identifier: MIT
// The benchmarks' script player: the QA commands that move the game (wait, tap, down, move, up,
// type, enter), played on the simulated clock through the director's input queue.
#pragma once

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "engine/director.h"
#include "engine/view.h"

namespace bench {

inline void touch(eng::TouchPhase phase, float x, float y) {
    eng::Director& d = eng::Director::instance();
    d.queueTouches(phase, {{0, d.getView()->designToView({x, y})}});
}

/// Plays the script at `path`: `frame` runs one frame of 1/60 s; every line that starts with
/// "#" goes to `comment`, which returns false to stop there. Other lines are skipped.
inline void playScript(const std::string& path, const std::function<void()>& frame,
                       const std::function<bool(const std::string&)>& comment) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind('#', 0) == 0) {
            if (!comment(line)) return;
            continue;
        }
        std::istringstream ss(line);
        std::string op;
        ss >> op;
        float x = 0, y = 0;
        if (op == "wait") {
            double s = 0;
            ss >> s;
            for (long i = std::lround(s * 60); i > 0; --i) frame();
            continue;
        }
        if (op == "tap" || op == "down" || op == "move" || op == "up") {
            ss >> x >> y;
            if (op == "tap" || op == "down") touch(eng::TouchPhase::Began, x, y);
            if (op == "move") touch(eng::TouchPhase::Moved, x, y);
            if (op == "tap" || op == "up") touch(eng::TouchPhase::Ended, x, y);
        } else if (op == "type") {
            eng::Director::instance().queueText(line.substr(5));
        } else if (op == "enter") {
            eng::Director::instance().queueTextReturn();
        } else {
            continue;
        }
        frame();
    }
}

}  // namespace bench
