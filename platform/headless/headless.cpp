// SPDX-License-Identifier: MIT
#include "headless.h"

#include <cxxabi.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>
#include <typeinfo>

#include "engine/application.h"
#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/native.h"
#include "engine/plugin.h"
#include "engine/random.h"
#include "engine/renderer.h"
#include "engine/sprite.h"
#include "engine/textbox.h"
#include "engine/texture.h"
#include "engine/view.h"
#include "platform/host.h"
#include "platform/posix/assets_dir.h"
#include "platform/posix/file_store.h"
#include "platform/posix/system_language.h"
#include "qa_script.h"
#if TAVRIN_HAVE_SHAPER
#include "platform/text/ft_shaper.h"
#endif

namespace fs = std::filesystem;

namespace {

// Simulated seconds per tick. Each tick gets this same step whatever time it really took, so
// without a script platform `wait` runs as fast as the machine can manage.
constexpr double kFrame = 1.0 / qa::kFramesPerSecond;

// --- recording services --------------------------------------------------------------------

enum class ReviewAnswer { Rate, Decline, Later };

// Plays the store's review prompt for a script. `review` commands put the coming reply into
// `answer`, showPrompt() uses it up, and the replies go to the listener that the game has set.
class HeadlessReview : public eng::plugin::ReviewPrompt {
public:
    int shown = 0;
    std::optional<ReviewAnswer> answer;  // the player's next answer, used up when given

    // The count goes up before the listener is looked at, so `print host` also counts a prompt
    // that nobody listens to. With no reply scripted, the listener hears that the prompt is
    // displayed and then nothing more.
    void showPrompt(bool /*force*/) override {
        ++shown;
        eng::plugin::ReviewListener* l = listener_;
        if (!l) return;
        l->onPromptDisplayed();
        if (!answer) return;
        // The reply is copied and cleared before the task is queued: the task keeps its own copy,
        // and a second prompt in the same frame finds no answer left instead of getting the same
        // one twice. The listener is held as a plain pointer, so it must still exist when the task
        // runs.
        ReviewAnswer a = *answer;
        answer.reset();
        // The player answers in the next frame, as a real prompt would after being shown.
        eng::Director::instance().performInMainThread([l, a] {
            switch (a) {
                case ReviewAnswer::Rate:
                    l->onRate();
                    break;
                case ReviewAnswer::Decline:
                    l->onDeclineToRate();
                    break;
                case ReviewAnswer::Later:
                    l->onRemindLater();
                    break;
            }
        });
    }
};

// Keeps the screen names in the order they were logged. Printing them does not clear the list,
// unlike the sound and voice lists, so `print analytics` shows the whole run so far.
class HeadlessAnalytics : public eng::plugin::Analytics {
public:
    std::vector<std::string> screenViews;
    void logScreenView(const std::string& name) override { screenViews.push_back(name); }
};

// The url opener is a plain function: it records here.
std::vector<std::string> gOpenedUrls;
// Only the number of entries is reported, as open-url in hostLine(). The list is global because a
// plain function has no object to keep it in.
bool recordUrl(const std::string& url) {
    gOpenedUrls.push_back(url);
    return true;  // nothing is opened on this platform
}

// The host activity: answers "showApplovinFullAd" as the script says and counts calls.
struct HeadlessHost {
    // Shown and None both leave the ad method registered and differ in its result, 1 or 0. Missing
    // takes the method away, so that a script can try the game on a host that lacks it.
    enum class Ad { Shown, None, Missing };
    int adCalls = 0, exitCalls = 0;
    Ad ad = Ad::None;

    // The handlers hold `this`, so the object must stay in place until uninstall(). Every run
    // starts with an ad method that answers "no ad".
    void install() {
        eng::native::registerStaticMethod(platform::hostActivityClass(), "showExitPop", "()V", [this] {
            ++exitCalls;
            return int64_t(0);
        });
        setAd(Ad::None);
    }

    // The handler reads `ad` when it is called, not when it is registered, so its result follows
    // the latest setAd(). Coming back from Missing needs the registration again, which is why it
    // is done for both other values.
    void setAd(Ad a) {
        ad = a;
        if (a == Ad::Missing) {
            eng::native::unregisterStaticMethod(platform::hostActivityClass(), "showApplovinFullAd", "()Z");
            return;
        }
        eng::native::registerStaticMethod(platform::hostActivityClass(), "showApplovinFullAd", "()Z", [this] {
            ++adCalls;
            return int64_t(ad == Ad::Shown ? 1 : 0);
        });
    }

    // After `ad missing` the second name is already gone, so unregistering has to accept a name
    // that is not there.
    void uninstall() {
        eng::native::unregisterStaticMethod(platform::hostActivityClass(), "showExitPop", "()V");
        eng::native::unregisterStaticMethod(platform::hostActivityClass(), "showApplovinFullAd", "()Z");
    }
};

// --- looking at the game -------------------------------------------------------------------

std::string demangle(const char* mangled) {
    // The demangler returns a buffer from malloc, which has to be released with free; freeing null
    // after a failure does nothing. With GCC and Clang naming, "7level_3" becomes "level_3". A
    // name that can't be demangled comes back unchanged.
    int status = 0;
    char* name = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : mangled;
    std::free(name);
    return out;
}

// The separator goes before each item but the first, so an empty list gives an empty string and a
// single item stands alone.
std::string join(const std::vector<std::string>& items, const char* sep) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += sep;
        out += items[i];
    }
    return out;
}

// %g keeps six significant digits and drops trailing zeros: 1.0 prints as "1", and the float
// nearest to 0.1 prints as "0.1" rather than 0.100000001.
std::string formatFloat(float v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", double(v));
    return buf;
}

// The screen is taken to be the scene's first child, so a node put in front of it would change the
// answer. typeid on the dereferenced pointer gives the class of the actual object, not eng::Node,
// and that is the name `expect screen` is compared with.
std::string screenName() {
    eng::Scene* scene = eng::Director::instance().getCurrentScreenScene();
    if (!scene || scene->getChildren().empty()) return "none";
    eng::Node* screen = scene->getChildren().front();
    return demangle(typeid(*screen).name());
}

// Labels a player can see, in drawing order: the label and every ancestor visible with no zero
// scale, the label's own opacity above 0, and some text to show.
void collectTexts(eng::Node* node, std::vector<std::string>& out) {
    // Returning here cuts off the whole subtree, which is how a hidden ancestor hides its labels.
    // Opacity is treated differently: it is tested on the label alone, so a faded parent does not
    // hide the labels below it.
    if (!node->isVisible() || node->getScaleX() == 0 || node->getScaleY() == 0) return;
    if (auto* label = dynamic_cast<eng::Label*>(node))
        if (label->getOpacity() > 0 && !label->getString().empty()) out.push_back(label->getString());
    for (eng::Node* child : node->getChildren()) collectTexts(child, out);
}

// Visible labels drawn smaller than their font size to keep within their maximum width, as
// "TEXT (NN %)", in drawing order; the screen's, then the dialog's on top.
void collectShrunk(eng::Node* node, std::vector<std::string>& out) {
    if (!node->isVisible() || node->getScaleX() == 0 || node->getScaleY() == 0) return;
    if (auto* label = dynamic_cast<eng::Label*>(node))
        if (label->getOpacity() > 0 && label->getFitScale() < 1) {
            char pct[16];
            // Adding 0.5 before the cut to int rounds to the nearest percent: a fit scale of 0.846
            // gives 85.1 and prints as 85. A scale just below 1 can therefore be listed as 100 %.
            std::snprintf(pct, sizeof pct, " (%d %%)", int(label->getFitScale() * 100 + 0.5f));
            out.push_back(label->getString() + pct);
        }
    for (eng::Node* child : node->getChildren()) collectShrunk(child, out);
}

// The overlay is walked after the scene so that its labels come last in the list. visibleTexts()
// walks the scene alone, so the two lists need not cover the same labels.
std::vector<std::string> shrunkTexts() {
    std::vector<std::string> out;
    if (eng::Scene* scene = eng::Director::instance().getCurrentScreenScene()) collectShrunk(scene, out);
    if (eng::Node* overlay = eng::Director::instance().getTopOverlay()) collectShrunk(overlay, out);
    return out;
}

// A node's own box on the screen (its content rectangle through every transform above it).
eng::Rect worldBox(const eng::Node* node) {
    const eng::Size cs = node->getContentSize();
    // The node's own rectangle starts at 0, 0 whatever its position, because the transform adds
    // the position along with that of its ancestors.
    return node->nodeToWorldTransform().applyRect({0, 0, cs.width, cs.height});
}

// Touching edges count as inside, and so does standing out by up to half a unit. Against an outer
// edge at 100, an inner edge at 100.4 passes and one at 100.6 does not.
bool inside(const eng::Rect& inner, const eng::Rect& outer) {
    constexpr float kSlack = 0.5f;  // rounding of the transforms
    return inner.minX() >= outer.minX() - kSlack && inner.maxX() <= outer.maxX() + kSlack &&
           inner.minY() >= outer.minY() - kSlack && inner.maxY() <= outer.maxY() + kSlack;
}

// Whether a line of text stands on a picture: within it from side to side, its middle on it (a
// line's box holds room above and below its letters, more in some scripts than the picture has).
bool across(const eng::Rect& line, const eng::Rect& picture) {
    constexpr float kSlack = 0.5f;
    // Height is judged by the middle alone. On a picture from 10 to 30, a line from 0 to 44 has
    // its middle at 22 and passes, although it stands out above and below.
    const float middle = (line.minY() + line.maxY()) / 2;
    return line.minX() >= picture.minX() - kSlack && line.maxX() <= picture.maxX() + kSlack &&
           middle >= picture.minY() && middle <= picture.maxY();
}

// Visible labels that leave their space, as "TEXT: why", in drawing order. A label's space is
// its maximum width (every text a player reads has one, so that a longer translation shrinks
// instead of running out of its art), the picture it is drawn on when it is a picture's child
// (a button, a panel, a hint; a text box fits its text itself), and the screen; and it is not shrunk too
// small to read (under 12 units and 60 % of its size, as words in pictures).
void collectOverflow(eng::Node* node, const eng::Rect& screen, std::vector<std::string>& out) {
    if (!node->isVisible() || node->getScaleX() == 0 || node->getScaleY() == 0) return;
    if (auto* label = dynamic_cast<eng::Label*>(node);
        label && label->getOpacity() > 0 && !label->getString().empty()) {
        const eng::Rect box = worldBox(label);
        // The test is for no overlap at all; a label partly on the screen goes on to the checks
        // below. Returning here leaves out the label's children too.
        if (!box.intersectsRect(screen)) return;  // off the screen (a shop further along): not seen
        const eng::Size cs = label->getContentSize();
        eng::Node* parent = label->getParent();
        const bool inTextBox = dynamic_cast<eng::TextBox*>(parent) != nullptr;  // it fits its text itself
        // The picture test applies only when the direct parent is a text box or a sprite. A label
        // placed in a plain layer or node is held to its maximum width and to the screen.
        eng::Node* picture = inTextBox || dynamic_cast<eng::Sprite*>(parent) ? parent : nullptr;
        // An empty reason means that the label fits. The tests form one chain, so a label is
        // reported once, with the first reason that holds. The last test needs both limits broken:
        // size 18 at scale 0.55 is 9.9 units and is reported, while 40 at 0.5 is still 20 units
        // and 14 at 0.7 is not shrunk far enough, so both pass.
        char why[160] = "";
        if (label->getMaxWidth() <= 0 && !inTextBox)
            std::snprintf(why, sizeof why, "no space given (%.0f wide)", double(cs.width));
        else if (label->getMaxWidth() > 0 && cs.width > label->getMaxWidth() + 0.5f)
            std::snprintf(why, sizeof why, "%.0f wide, its space %.0f", double(cs.width),
                          double(label->getMaxWidth()));
        else if (picture && !across(box, worldBox(picture)))
            std::snprintf(why, sizeof why, "runs out of its picture (%.0f x %.0f on %.0f x %.0f)",
                          double(box.size.width), double(box.size.height),
                          double(worldBox(picture).size.width), double(worldBox(picture).size.height));
        else if (!inside(box, screen))
            std::snprintf(why, sizeof why, "runs off the screen");
        else if (label->getFontSize() * label->getFitScale() < 12 && label->getFitScale() < 0.6f)
            std::snprintf(why, sizeof why, "shrunk to %.0f %%, too small to read",
                          double(label->getFitScale() * 100));
        if (why[0]) out.push_back(label->getString() + ": " + why);
    }
    for (eng::Node* child : node->getChildren()) collectOverflow(child, screen, out);
}

std::vector<std::string> overflowingTexts() {
    std::vector<std::string> out;
    eng::Director& d = eng::Director::instance();
    const eng::Size size = d.getVisibleSize();
    // The screen's rectangle is laid at 0, 0 in the same coordinates that worldBox() returns, so
    // the two can be compared directly.
    const eng::Rect screen{0, 0, size.width, size.height};
    if (eng::Scene* scene = d.getCurrentScreenScene()) collectOverflow(scene, screen, out);
    if (eng::Node* overlay = d.getTopOverlay()) collectOverflow(overlay, screen, out);
    return out;
}

std::vector<std::string> visibleTexts() {
    std::vector<std::string> out;
    if (eng::Scene* scene = eng::Director::instance().getCurrentScreenScene()) collectTexts(scene, out);
    return out;
}

// The product asked by the grown-ups' gate on top ("7 × 8 = ?"), or -1 when no gate is up.
long gateAnswer() {
    // The product is worked out from the text on display, so the gate needs no hook for scripts. A
    // gate that changes the wording of its question has to be matched by a change to the pattern
    // below.
    eng::Node* overlay = eng::Director::instance().getTopOverlay();
    if (!overlay) return -1;
    std::vector<std::string> texts;
    collectTexts(overlay, texts);
    for (const std::string& t : texts) {
        int a = 0, b = 0;
        char tail = 0;
        // The two escaped bytes are the multiplication sign in UTF-8. "7 × 8 = ?" fills a with 7,
        // b with 8 and tail with '?', which gives 56. Asking for the question mark as well keeps a
        // finished sum such as "7 × 8 = 56" from being taken for the question.
        if (std::sscanf(t.c_str(), "%d \xC3\x97 %d = %c", &a, &b, &tail) == 3 && tail == '?')
            return long(a) * b;
    }
    return -1;
}

// The last line takes whatever is neither bool nor int32_t as a float, and std::get throws if it
// is not. A further value type in the store needs its own branch here.
std::string storeValue(const std::string& key) {
    const auto& values = eng::Store::instance().values();
    auto it = values.find(key);
    if (it == values.end()) return "missing";
    if (const bool* b = std::get_if<bool>(&it->second)) return *b ? "true" : "false";
    if (const int32_t* i = std::get_if<int32_t>(&it->second)) return std::to_string(*i);
    return formatFloat(std::get<float>(it->second));
}

// VALUE of `expect store` against the stored value: floats compare as numbers.
bool storeMatches(const std::string& key, const std::string& expected) {
    const auto& values = eng::Store::instance().values();
    auto it = values.find(key);
    if (it == values.end()) return expected == "missing";
    // The text is turned into a float too, so "2.50" matches a stored 2.5 and "0.1" matches the
    // float nearest to 0.1. The whole text has to be a number: "2.5x" leaves `end` before the
    // terminator and fails. The test for empty text is needed because there strtof reads nothing
    // and `end` already stands on the terminator.
    if (const float* f = std::get_if<float>(&it->second)) {
        char* end = nullptr;
        float want = std::strtof(expected.c_str(), &end);
        return end && *end == '\0' && !expected.empty() && want == *f;
    }
    // Other types compare as text, exactly as printed: a stored 7 is not matched by "07", nor a
    // stored true by "1".
    return storeValue(key) == expected;
}

const char* stateName(eng::MusicState s) {
    // Stopped leaves the switch for the shared return at the end, so the function has a result on
    // every path.
    switch (s) {
        case eng::MusicState::Playing:
            return "playing";
        case eng::MusicState::Paused:
            return "paused";
        case eng::MusicState::Stopped:
            break;
    }
    return "stopped";
}

// --- the run -------------------------------------------------------------------------------

class Runner {
public:
    // The runner keeps references and plain pointers and owns none of these objects, so they must
    // outlive it. `screenshots` and `platform` may be null; a null `platform` means that the
    // runner ticks the director itself.
    Runner(HeadlessHost& host, HeadlessReview& review, HeadlessAnalytics& analytics, int w, int h,
           std::vector<std::string>* screenshots, ScriptPlatform* platform)
        : host_(host),
          review_(review),
          analytics_(analytics),
          width_(w),
          height_(h),
          screenshots_(screenshots),
          platform_(platform) {}

    /// 0 = go on; otherwise the exit code.
    int run(const qa::Command& c) {
        using qa::Op;
        eng::Director& d = eng::Director::instance();
        // Cases that end in `break` go on to step() and let a frame pass. Prints, expectations and
        // most settings return at once, so several of them in a row look at the same moment of the
        // game.
        switch (c.op) {
            case Op::Wait:
                if (platform_) return platform_->advance(c.frames) ? 0 : closed(c);
                for (int64_t i = 0; i < c.frames; ++i) frame();
                return 0;
            // Both phases are queued before one frame, so a tap costs a single frame, while `down`
            // followed by `up` costs two. Use the pair when the game has to see the finger held.
            case Op::Tap:
                touch(eng::TouchPhase::Began, c);
                touch(eng::TouchPhase::Ended, c);
                break;
            case Op::Down:
                touch(eng::TouchPhase::Began, c);
                break;
            case Op::Move:
                touch(eng::TouchPhase::Moved, c);
                break;
            case Op::Up:
                touch(eng::TouchPhase::Ended, c);
                break;
            case Op::Cancel:
                touch(eng::TouchPhase::Cancelled, c);
                break;
            case Op::KeyBack:
                d.queueKey(eng::KEY_BACK, true);
                d.queueKey(eng::KEY_BACK, false);
                break;
            case Op::Type:
                d.queueText(c.text);
                break;
            case Op::Enter:
                d.queueTextReturn();
                break;
            case Op::Host: {
                platform::HostEntry entry = platform::hostEntry(c.text);
                if (!entry) return 0;  // the parser lets only the three names through
                // The entry runs on a thread of its own, and the environment is asked for inside
                // the lambda, so it is that thread's. The join makes the script wait for the call
                // to return; an entry that itself waited for a frame would never finish, since no
                // frame passes meanwhile.
                std::thread caller([entry] { entry(eng::native::currentEnv(), nullptr); });
                caller.join();
                return 0;
            }
            case Op::Ad:
                host_.setAd(c.text == "shown"  ? HeadlessHost::Ad::Shown
                            : c.text == "none" ? HeadlessHost::Ad::None
                                               : HeadlessHost::Ad::Missing);
                return 0;
            case Op::Review:
                // One reply is held at a time: a second `review` before the prompt comes up
                // replaces the first.
                review_.answer = c.text == "rate"      ? ReviewAnswer::Rate
                                 : c.text == "decline" ? ReviewAnswer::Decline
                                                       : ReviewAnswer::Later;
                return 0;
            case Op::Gate: {
                const long answer = gateAnswer();
                if (answer < 0) return fail(c, "a grown-ups' gate", "none");
                // Text other than "answer" types the product plus one, a sure wrong answer: for 7
                // × 8 that is 57 instead of 56. The frame passed by step() separates the typed
                // digits from the return key, so the command takes two frames in all.
                d.queueText(std::to_string(c.text == "answer" ? answer : answer + 1));
                if (int code = step(c)) return code;
                d.queueTextReturn();
                break;
            }
            case Op::Background:
                // No frame passes here. Later waits still count down their frames, but frame()
                // skips the tick while the director is not animating, so game time stands still
                // until `foreground`.
                if (auto* app = eng::Application::getInstance()) app->applicationDidEnterBackground();
                return 0;
            case Op::Foreground:
                if (auto* app = eng::Application::getInstance()) app->applicationWillEnterForeground();
                return 0;
            case Op::Screenshot:
                return screenshot(c);
            case Op::PrintScreen:
                say("screen: " + screenName());
                return 0;
            case Op::PrintStore:
                say("store " + c.key + ": " + storeValue(c.key));
                return 0;
            case Op::PrintTexts:
                say("texts: " + join(visibleTexts(), " | "));
                return 0;
            case Op::PrintFit:
                say("fit: " + join(shrunkTexts(), " | "));
                return 0;
            case Op::PrintSounds: {
                takeSounds();
                say("sounds: " + join(sounds_, ", "));
                // Clearing after the print means that a sound is reported once; the next print or
                // expectation starts from here.
                sounds_.clear();
                return 0;
            }
            case Op::PrintVoice:
                takeVoice();
                say("voice: " + join(voice_, ", "));
                voice_.clear();
                return 0;
            case Op::PrintAudio:
                say(audioLine());
                return 0;
            case Op::PrintHost:
                say(hostLine());
                return 0;
            case Op::PrintAnalytics:
                say("analytics: " + join(analytics_.screenViews, ", "));
                return 0;
            case Op::ExpectScreen: {
                std::string found = screenName();
                if (found == c.text) return 0;
                return fail(c, "screen " + c.text, "screen: " + found);
            }
            case Op::ExpectStore:
                if (storeMatches(c.key, c.text)) return 0;
                return fail(c, "store " + c.key + ": " + c.text, "store " + c.key + ": " + storeValue(c.key));
            case Op::ExpectText:
            case Op::ExpectNoText: {
                auto texts = visibleTexts();
                // The wanted text must equal a label's whole string; a part of it is not enough.
                // The comparison below serves both commands: for `expect no text` the right side
                // is false, so an absent text makes the two sides equal and passes.
                bool present = std::find(texts.begin(), texts.end(), c.text) != texts.end();
                if (present == (c.op == Op::ExpectText)) return 0;
                return fail(c, (c.op == Op::ExpectText ? "text '" : "no text '") + c.text + "'",
                            "texts: " + join(texts, " | "));
            }
            case Op::ExpectFit: {
                const std::vector<std::string> over = overflowingTexts();
                if (over.empty()) return 0;
                return fail(c, "every text within its space", "overflow: " + join(over, " | "));
            }
            case Op::ExpectSound: {
                takeSounds();
                std::vector<std::string> seen;
                // The swap empties the list whether or not the sound is found. After two sounds in
                // one frame, expecting the first also discards the second, so a following `expect
                // sound` sees only what is played later.
                seen.swap(sounds_);
                if (std::find(seen.begin(), seen.end(), c.text) != seen.end()) return 0;
                return fail(c, "sound " + c.text, "sounds: " + join(seen, ", "));
            }
            case Op::ExpectVoice: {
                takeVoice();
                // Spoken clips have their own list, so checking a sound effect leaves them
                // untouched, and the other way round. As with sounds, one check uses up all that
                // was heard so far.
                std::vector<std::string> heard;
                heard.swap(voice_);
                if (std::find(heard.begin(), heard.end(), c.text) != heard.end()) return 0;
                return fail(c, "voice " + c.text, "voice: " + join(heard, ", "));
            }
        }
        // Input commands: one frame passes to deliver it.
        return step(c);
    }

private:
    // One frame to deliver an input; 0 or the exit code.
    int step(const qa::Command& c) {
        // A false result from the platform means that its window is gone, which ends the script
        // with code 1 instead of running on without a display.
        if (platform_) return platform_->advance(1) ? 0 : closed(c);
        frame();
        return 0;
    }

    // One frame of the simulated clock; none passes while the app is in the background.
    void frame() {
        eng::Director& d = eng::Director::instance();
        syncTurn();
        if (d.isAnimating()) d.tick(kFrame);
    }

    // A landscape window shows a screen drawn sideways turned upright, as the desktop and the
    // browser do; design points (taps, prints) stay the same.
    void syncTurn() {
        if (platform_) return;  // a desktop window turns for itself
        if (eng::View* view = eng::Director::instance().getView())
            view->setTurned(platform::presentTurned({float(width_), float(height_)}));
    }

    void touch(eng::TouchPhase phase, const qa::Command& c) {
        eng::Director& d = eng::Director::instance();
        // The turn has to be set before the point is converted, because designToView() maps
        // through the view as it stands at that moment. Without a view the design point is queued
        // as it is.
        syncTurn();
        eng::Vec2 px = d.getView() ? d.getView()->designToView({c.x, c.y}) : eng::Vec2{c.x, c.y};
        d.queueTouches(phase, {{0, px}});
    }

    int screenshot(const qa::Command& c) {
        std::error_code ec;
        fs::path path(c.text);
        // An error in making the folders is ignored on purpose here: the save that follows then
        // fails and reports the path.
        if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
        bool saved = false;
        if (platform_) {
            saved = platform_->screenshot(c.text);
        } else {
            // A renderer of the window's size is made for each picture. Drawing does not tick the
            // director, so a screenshot leaves the simulated clock where it was.
            eng::SoftwareRenderer r(width_, height_);
            syncTurn();
            eng::Director::instance().drawFrame(r);
            saved = r.savePNG(c.text);
        }
        if (!saved) {
            std::fprintf(stderr, "%d: cannot write the screenshot %s\n", c.line, c.text.c_str());
            return 1;
        }
        // Only pictures that were really written get into the caller's list, in script order.
        if (screenshots_) screenshots_->push_back(c.text);
        return 0;
    }

    // New effects are added behind those not yet reported, so the list keeps the order of play
    // across frames until a print or an expectation empties it.
    void takeSounds() {
        for (auto& s : eng::AudioEngine::instance().takePlayedEffects()) sounds_.push_back(std::move(s));
    }

    void takeVoice() {
        for (auto& s : eng::AudioEngine::instance().takeSpokenClips()) voice_.push_back(std::move(s));
    }

    std::string audioLine() const {
        const auto& a = eng::AudioEngine::instance();
        const std::string& file = a.getMusicFile();
        return "audio: music=" + (file.empty() ? std::string("none") : file) +
               " state=" + stateName(a.getMusicState()) +
               " music-volume=" + formatFloat(a.getBackgroundMusicVolume()) +
               " effects-volume=" + formatFloat(a.getEffectsVolume());
    }

    // The numbers are totals that no print resets. A script that wants the effect of one step has
    // to compare the line before and after it.
    std::string hostLine() const {
        return "host: showApplovinFullAd=" + std::to_string(host_.adCalls) +
               " showExitPop=" + std::to_string(host_.exitCalls) +
               " review-shown=" + std::to_string(review_.shown) +
               " open-url=" + std::to_string(gOpenedUrls.size());
    }

    static void say(const std::string& line) {
        std::fputs((line + "\n").c_str(), stdout);
        // Flushing after each line lets a reader on a pipe follow the run as it goes, and keeps
        // the output if the process dies later.
        std::fflush(stdout);
    }

    static int closed(const qa::Command& c) {
        std::fflush(stdout);
        std::fprintf(stderr, "%d: the window was closed\n", c.line);
        return 1;
    }

    static int fail(const qa::Command& c, const std::string& expected, const std::string& found) {
        // What was printed so far goes out before the error, so the two streams stay in order when
        // they end up in the same terminal or log.
        std::fflush(stdout);
        // The number in front is the command's place in the script, in the same form as the parse
        // errors. The result is always 1, so callers can return it directly.
        std::fprintf(stderr, "%d: expected %s, found %s\n", c.line, expected.c_str(), found.c_str());
        return 1;
    }

    HeadlessHost& host_;
    HeadlessReview& review_;
    HeadlessAnalytics& analytics_;
    int width_, height_;
    std::vector<std::string>* screenshots_;
    ScriptPlatform* platform_;
    std::vector<std::string> sounds_;  // effects seen since the last print / expect sound
    std::vector<std::string> voice_;   // clips spoken since the last print / expect voice
};

bool readText(const std::string& path, std::string& out) {
    std::error_code ec;
    // On POSIX systems a folder may open as a stream and fail only when read, so it is turned away
    // first. An empty file is accepted and gives an empty text.
    if (fs::is_directory(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return !in.bad();
}

// A fresh folder for a run without --data-dir; removed afterwards.
std::string makeTempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/tavrin-XXXXXX";
    // mkdtemp writes the chosen letters over the six X's in place, so it needs a writable buffer
    // that ends in a zero byte. An empty result tells the caller that no folder was made.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) return {};
    return buf.data();
}

// The script as the platform's loop: the simulated clock (or the script platform's).
class HeadlessLoop : public platform::Loop {
public:
    HeadlessLoop(const Options& options, const std::vector<qa::Command>& commands, HeadlessHost& host,
                 HeadlessReview& review, HeadlessAnalytics& analytics, std::vector<std::string>* screenshots,
                 ScriptPlatform* platform)
        : options_(options),
          commands_(commands),
          host_(host),
          review_(review),
          analytics_(analytics),
          screenshots_(screenshots),
          platform_(platform) {}

    // Without a platform there is no window to open, so this cannot fail.
    bool open() override { return !platform_ || platform_->open(); }
    eng::Size frameSize() const override {
        if (platform_) return platform_->frameSize();
        return {float(options_.windowWidth), float(options_.windowHeight)};
    }
    // Without a platform the engine only records what would be heard.
    std::unique_ptr<eng::AudioBackend> openAudio() override {
        return platform_ ? platform_->openAudio() : nullptr;
    }
    int run() override {
        Runner runner(host_, review_, analytics_, options_.windowWidth, options_.windowHeight, screenshots_,
                      platform_);
        // The first command with a nonzero code ends the run and the rest of the script is
        // skipped. A script without commands gives 0 and never ticks the game.
        for (const auto& c : commands_)
            if (int code = runner.run(c)) return code;
        return 0;
    }

private:
    const Options& options_;
    const std::vector<qa::Command>& commands_;
    HeadlessHost& host_;
    HeadlessReview& review_;
    HeadlessAnalytics& analytics_;
    std::vector<std::string>* screenshots_;
    ScriptPlatform* platform_;
};

}  // namespace

// Returns 2 when the run cannot be set up: no assets, an unreadable or faulty script, or no data
// folder. After that the code comes from runGame(); the loop itself gives 0 for a finished script
// and 1 for a failed command. The script is read and parsed before the temporary folder is made,
// so those early returns leave nothing to remove.
int runHeadless(const Options& options, std::vector<std::string>* screenshots, ScriptPlatform* platform) {
    if (!posix::locateAssets(options.exePath)) {
        std::fprintf(stderr, "tavrin: cannot find the asset folder (set TAVRIN_ASSETS to it)\n");
        return 2;
    }
    const std::string scriptPath =
        options.script.empty() ? eng::assets::root() + "/qa/demo.qa" : options.script;
    std::string source;
    if (!readText(scriptPath, source)) {
        std::fprintf(stderr, "tavrin: cannot read the script %s\n", scriptPath.c_str());
        return 2;
    }
    std::vector<qa::Command> commands;
    auto errors = qa::parse(source, commands);
    if (!errors.empty()) {
        // All errors are listed, not just the first, and no command runs if there is one.
        for (const auto& e : errors) std::fprintf(stderr, "%d: %s\n", e.line, e.message.c_str());
        return 2;
    }

    // `tempDir` is filled only when the folder is made here. It decides the removal at the end, so
    // a folder given with the options is never deleted.
    std::string dataDir = options.dataDir, tempDir;
    if (dataDir.empty()) {
        dataDir = tempDir = makeTempDir();
        if (dataDir.empty()) {
            std::fprintf(stderr, "tavrin: cannot make a temporary data folder\n");
            return 2;
        }
    }

    HeadlessHost host;
    auto review = std::make_unique<HeadlessReview>();
    auto analytics = std::make_unique<HeadlessAnalytics>();
    // The loop takes references to the review and analytics objects before their pointers are
    // moved into `services`. Moving a unique_ptr does not move the object it owns, so the
    // references hold for as long as the object lives.
    HeadlessLoop loop(options, commands, host, *review, *analytics, screenshots, platform);

    platform::Services services;
    services.assetRoot = eng::assets::root();
    if (options.verbose) services.installLogSinks = &platform::logToStderr;
    {
        auto store = std::make_unique<posix::FileStore>(dataDir);
        store->writeBehind();
        store->catchSignals();
        services.store = std::move(store);
    }
    services.seed = options.seed;
    {
        posix::LanguageChoice choice = posix::languageChoice(options.lang, false);
        services.languages = std::move(choice.tags);
        services.languageForced = choice.forced;
    }
    // The handlers refer to the local `host`, which exists until this function returns and so
    // outlasts the runGame() call. Installing also sets the ad to None, so a script that wants one
    // has to ask for it.
    services.installHost = [&host] { host.install(); };
    services.uninstallHost = [&host] { host.uninstall(); };
    services.review = std::move(review);
    services.analytics = std::move(analytics);
    services.openUrl = &recordUrl;
    // Names in any script: the platform's shaper, else the bundled fonts only (the same
    // pictures on every machine).
    if (platform) services.textShaper = platform->textShaper();
#if TAVRIN_HAVE_SHAPER
    // A platform's own shaper is kept if it gave one. In a build without the shaper, a run without
    // a platform leaves this field empty.
    if (!services.textShaper)
        services.textShaper = std::make_unique<shaping::FtShaper>(&shaping::bundledFallbacks);
#endif
    const int code = platform::runGame(services, loop);

    if (!tempDir.empty()) {
        std::error_code ec;
        // Removal waits until runGame() has returned, as the game's store works in this folder. A
        // failure to remove it is ignored, so the exit code remains that of the run.
        fs::remove_all(tempDir, ec);
    }
    return code;
}
