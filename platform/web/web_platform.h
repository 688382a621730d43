// SPDX-License-Identifier: MIT
// Pieces of the browser platform, wired together by main.cpp.
#pragma once
#include <memory>
#include <string>

#include "engine/assets.h"
#include "engine/plugin.h"
#include "engine/text_shaper.h"

namespace web {

/// CSS selector of the game's canvas.
inline constexpr const char* kCanvas = "#canvas";

/// Mouse, touch, keys and text typing, queued into the director.
void installInput();
/// Drawing-buffer size of the canvas in pixels (what touches are measured in).
void canvasPixelSize(int& w, int& h);

/// The debug log and the platform log into the browser console.
void installLogSinks();
/// Analytics into the debug log.
std::unique_ptr<eng::plugin::Analytics> makeAnalytics();
/// Opens an http(s) link in a new tab (the game gives it only those).
bool openUrl(const std::string& url);
/// Names in any script in the text box, drawn by the page's canvas.
std::unique_ptr<eng::text::Shaper> makeTextShaper();
/// Stops the frame loop and the music and shows the goodbye page (the player quit).
void quitGame();
/// Stops the frame loop and the music for good (another tab took the game, or the player quit).
void stopGame();

/// The asset reader, which tells the page the language and currency folders searched (it
/// fetches their packs).
std::unique_ptr<eng::assets::Reader> makeAssetReader();
/// Screens wait for their asset packs, the Back button, the hand-over to another tab.
void installWebApp();
/// From now on the Back button leaves the page and nothing reaches the game.
void markStopped();

}  // namespace web
