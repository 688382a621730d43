// SPDX-License-Identifier: MIT
// Mouse, touch and keyboard events of the page, turned into the engine's queued input.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/director.h"
#include "engine/event.h"
#include "engine/layer.h"
#include "engine/textbox.h"
#include "engine/view.h"
#include "web_platform.h"

// Left, top, width, height of the canvas on the page (CSS pixels).
// clang-format off
EM_JS(void, tavrin_canvas_rect, (const char* selector, double* out), {
    var c = document.querySelector(UTF8ToString(selector));
    var r = c ? c.getBoundingClientRect() : {left: 0, top: 0, width: 1, height: 1};
    HEAPF64[out >> 3] = r.left;
    HEAPF64[(out >> 3) + 1] = r.top;
    HEAPF64[(out >> 3) + 2] = r.width;
    HEAPF64[(out >> 3) + 3] = r.height;
});
// clang-format on

// A hidden text field takes typing while the game's text box is edited, so phone keyboards
// and input methods work. Return and Backspace go to the game directly; other keys stay in
// the field and arrive as its text; Escape goes on to the page (the back key).
// clang-format off
EM_JS(void, tavrin_text_field_setup, (), {
    if (Module.tavrinTextField) return;
    var f = document.createElement("input");
    f.type = "text";
    f.id = "tavrin-text";
    f.autocomplete = "off";
    f.setAttribute("autocapitalize", "words");
    f.setAttribute("enterkeyhint", "done");
    f.setAttribute("aria-label", "Name");
    f.style.cssText = "position:fixed;left:0;top:0;width:1px;height:1px;opacity:0;border:0;padding:0;font-size:16px;pointer-events:none";
    document.body.appendChild(f);
    function send(fn, text) {
        var n = lengthBytesUTF8(text) + 1;
        var p = _malloc(n);
        if (!p) return;
        stringToUTF8(text, p, n);
        fn(p);
        _free(p);
    }
    function take() {
        var v = f.value;
        f.value = "";
        if (v.length) send(_tavrin_web_text, v);
    }
    f.addEventListener("input", function(e) { if (!e.isComposing) take(); });
    f.addEventListener("compositionend", take);
    f.addEventListener("keydown", function(e) {
        if (e.key === "Escape") return;
        e.stopPropagation();
        if (e.isComposing) return;
        if (e.key === "Enter") { e.preventDefault(); take(); _tavrin_web_text_return(); }
        else if (e.key === "Backspace" && f.value === "") { e.preventDefault(); _tavrin_web_text_backspace(); }
    });
    f.addEventListener("keyup", function(e) { if (e.key !== "Escape") e.stopPropagation(); });
    Module.tavrinTextField = f;
});
// clang-format on

// clang-format off
EM_JS(void, tavrin_text_field_focus, (int on), {
    var f = Module.tavrinTextField;
    if (!f) return;
    if (on) {
        if (document.activeElement !== f) { f.value = ""; f.focus({preventScroll: true}); }
    } else if (document.activeElement === f) {
        f.blur();
    }
});
// clang-format on

// clang-format off
EM_JS(void, tavrin_text_field_blur_unless, (int keep), {
    var f = Module.tavrinTextField;
    if (f && !keep && document.activeElement === f) f.blur();
});
// clang-format on

// clang-format off
EM_JS(int, tavrin_text_field_focused, (), {
    return Module.tavrinTextField && document.activeElement === Module.tavrinTextField ? 1 : 0;
});
// clang-format on

extern "C" {
EMSCRIPTEN_KEEPALIVE void tavrin_web_text(const char* utf8) { eng::Director::instance().queueText(utf8); }
EMSCRIPTEN_KEEPALIVE void tavrin_web_text_backspace() { eng::Director::instance().queueTextBackspace(); }
EMSCRIPTEN_KEEPALIVE void tavrin_web_text_return() { eng::Director::instance().queueTextReturn(); }
}

namespace web {

namespace {

bool gTextActive = false;  // the game's text box is being edited
bool gMouseDown = false;
eng::Vec2 gMouseAt;
bool gBackDown = false;

void onTextInput(bool active) {
    gTextActive = active;
    tavrin_text_field_focus(active ? 1 : 0);
}

// A visible text box of the running scene under the view point `px`.
bool textBoxUnder(eng::Node* node, eng::Vec2 world) {
    if (!node->isVisible()) return false;
    if (dynamic_cast<eng::TextBox*>(node)) {
        eng::Vec2 p = node->convertToNodeSpace(world);
        eng::Size s = node->getContentSize();
        if (p.x >= 0 && p.y >= 0 && p.x <= s.width && p.y <= s.height) return true;
    }
    for (eng::Node* child : node->getChildren())
        if (textBoxUnder(child, world)) return true;
    return false;
}

bool textBoxAt(eng::Vec2 px) {
    eng::Director& d = eng::Director::instance();
    eng::Scene* scene = d.getRunningScene();
    return scene && d.getView() && textBoxUnder(scene, d.getView()->viewToDesign(px));
}

// The field was focused for a tap the game may not take (a locked screen): let it go then.
void dropUnusedFocus(void*) { tavrin_text_field_blur_unless(gTextActive ? 1 : 0); }

// Page position (CSS pixels from the viewport's top left) to drawing-buffer pixels.
eng::Vec2 toCanvas(long clientX, long clientY) {
    double r[4];
    tavrin_canvas_rect(kCanvas, r);
    int w = 1, h = 1;
    canvasPixelSize(w, h);
    double sx = r[2] > 0 ? w / r[2] : 1, sy = r[3] > 0 ? h / r[3] : 1;
    return {float((double(clientX) - r[0]) * sx), float((double(clientY) - r[1]) * sy)};
}

void queueMouse(eng::TouchPhase phase, eng::Vec2 at) {
    eng::Director::instance().queueTouches(phase, {{0, at}});
}

EM_BOOL onMouseDown(int, const EmscriptenMouseEvent* e, void*) {
    if (e->button != 0) return EM_FALSE;
    gMouseAt = toCanvas(e->clientX, e->clientY);
    if (gMouseDown) queueMouse(eng::TouchPhase::Cancelled, gMouseAt);
    gMouseDown = true;
    queueMouse(eng::TouchPhase::Began, gMouseAt);
    return EM_TRUE;  // no text selection, and the text field keeps its focus
}

EM_BOOL onMouseMove(int, const EmscriptenMouseEvent* e, void*) {
    if (!gMouseDown) return EM_FALSE;
    gMouseAt = toCanvas(e->clientX, e->clientY);
    queueMouse(eng::TouchPhase::Moved, gMouseAt);
    return EM_FALSE;
}

EM_BOOL onMouseUp(int, const EmscriptenMouseEvent* e, void*) {
    if (e->button != 0 || !gMouseDown) return EM_FALSE;
    gMouseDown = false;
    gMouseAt = toCanvas(e->clientX, e->clientY);
    queueMouse(eng::TouchPhase::Ended, gMouseAt);
    return EM_FALSE;
}

EM_BOOL onBlur(int, const EmscriptenFocusEvent*, void*) {
    if (gMouseDown) {
        gMouseDown = false;
        queueMouse(eng::TouchPhase::Cancelled, gMouseAt);
    }
    if (gBackDown) {
        gBackDown = false;
        eng::Director::instance().queueKey(eng::KEY_BACK, false);
    }
    return EM_FALSE;
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void*) {
    eng::TouchPhase phase = eng::TouchPhase::Moved;
    switch (type) {
        case EMSCRIPTEN_EVENT_TOUCHSTART:
            phase = eng::TouchPhase::Began;
            break;
        case EMSCRIPTEN_EVENT_TOUCHEND:
            phase = eng::TouchPhase::Ended;
            break;
        case EMSCRIPTEN_EVENT_TOUCHCANCEL:
            phase = eng::TouchPhase::Cancelled;
            break;
        default:
            break;
    }
    std::vector<std::pair<int, eng::Vec2>> points;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (t.isChanged) points.push_back({int(t.identifier), toCanvas(t.clientX, t.clientY)});
    }
    // Phones open their keyboard only for a focus made inside the touch handler itself: a tap
    // that ends on a text box focuses the field now, before the game starts editing.
    bool onBox = type == EMSCRIPTEN_EVENT_TOUCHEND && !points.empty() && textBoxAt(points.back().second);
    if (!points.empty()) eng::Director::instance().queueTouches(phase, std::move(points));
    if (type == EMSCRIPTEN_EVENT_TOUCHEND && (gTextActive || onBox) && !tavrin_text_field_focused()) {
        tavrin_text_field_focus(1);
        if (!gTextActive) emscripten_async_call(dropUnusedFocus, nullptr, 250);
    }
    return EM_TRUE;  // no scrolling, zooming or emulated mouse events
}

// One character typed (a single code point, not a control), as UTF-8.
bool isOneCharacter(const std::string& key) {
    if (key.empty() || static_cast<unsigned char>(key[0]) < 0x20) return false;
    size_t points = 0;
    for (unsigned char c : key)
        if ((c & 0xC0) != 0x80) ++points;
    return points == 1 && key != "\x7f";
}

bool isBackKey(const std::string& key) {
    // Backspace is Back unless it deletes: in the text box, or in a dialog such as the gate.
    const bool deletes = gTextActive || eng::Director::instance().getTopOverlay();
    return key == "Escape" || key == "BrowserBack" || key == "GoBack" || (key == "Backspace" && !deletes);
}

EM_BOOL onKeyDown(int, const EmscriptenKeyboardEvent* e, void*) {
    const std::string key = e->key;
    eng::Director& d = eng::Director::instance();
    if (isBackKey(key)) {
        if (!gBackDown) {
            gBackDown = true;
            d.queueKey(eng::KEY_BACK, true);
        }
        return EM_TRUE;
    }
    if (!gTextActive) {
        // No text box is edited, but a dialog is up: Enter is its return key, and the digit keys
        // and Backspace type into it (the grown-ups' gate). Without a dialog the page keeps its
        // keys.
        if (!d.getTopOverlay() || e->ctrlKey || e->metaKey || e->altKey || e->repeat) return EM_FALSE;
        if (key == "Enter") {
            d.queueTextReturn();
            return EM_TRUE;
        }
        if (key == "Backspace") {
            d.queueTextBackspace();
            return EM_TRUE;
        }
        if (key.size() == 1 && key[0] >= '0' && key[0] <= '9') {
            d.queueText(key);
            return EM_TRUE;
        }
        return EM_FALSE;
    }
    // The text field did not have the focus: type here instead.
    if (key == "Enter") {
        d.queueTextReturn();
        return EM_TRUE;
    }
    if (key == "Backspace") {
        d.queueTextBackspace();
        return EM_TRUE;
    }
    if (!e->ctrlKey && !e->metaKey && isOneCharacter(key)) {
        d.queueText(key);
        return EM_TRUE;
    }
    return EM_FALSE;
}

EM_BOOL onKeyUp(int, const EmscriptenKeyboardEvent* e, void*) {
    const std::string key = e->key;
    bool back = key == "Escape" || key == "BrowserBack" || key == "GoBack" || key == "Backspace";
    if (!back || !gBackDown) return EM_FALSE;
    gBackDown = false;
    eng::Director::instance().queueKey(eng::KEY_BACK, false);
    return EM_TRUE;
}

}  // namespace

void canvasPixelSize(int& w, int& h) {
    if (emscripten_get_canvas_element_size(kCanvas, &w, &h) != EMSCRIPTEN_RESULT_SUCCESS || w <= 0 ||
        h <= 0) {
        w = 1;
        h = 1;
    }
}

void installInput() {
    const char* win = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    emscripten_set_mousedown_callback(kCanvas, nullptr, EM_TRUE, onMouseDown);
    emscripten_set_mousemove_callback(win, nullptr, EM_TRUE, onMouseMove);
    emscripten_set_mouseup_callback(win, nullptr, EM_TRUE, onMouseUp);
    emscripten_set_blur_callback(win, nullptr, EM_TRUE, onBlur);
    emscripten_set_touchstart_callback(kCanvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchmove_callback(kCanvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchend_callback(kCanvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_TRUE, onTouch);
    // Bubbling, not capturing: keys the text field keeps (it stops them) never come here.
    emscripten_set_keydown_callback(win, nullptr, EM_FALSE, onKeyDown);
    emscripten_set_keyup_callback(win, nullptr, EM_FALSE, onKeyUp);
    tavrin_text_field_setup();
    eng::textinput::setHandler(&onTextInput);
}

}  // namespace web
