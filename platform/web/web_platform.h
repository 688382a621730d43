// SPDX-License-Identifier: MIT
// Pieces of the browser platform, wired together by main.cpp.
#pragma once

namespace web {

/// CSS selector of the game's canvas.
inline constexpr const char* kCanvas = "#canvas";

/// Mouse, touch, keys and text typing, queued into the director.
void installInput();
/// Drawing-buffer size of the canvas in pixels (what touches are measured in).
void canvasPixelSize(int& w, int& h);

/// Names in any script in the text box, drawn by the page's canvas.
void installTextShaper();
/// Host activity methods, review prompt, analytics, url opener and the log sinks.
void installHost();
/// Stops the frame loop and the music and shows the goodbye page (the player quit).
void quitGame();

}  // namespace web
