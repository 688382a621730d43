// SPDX-License-Identifier: MIT
// The game's own questions where no host activity asks them: the quit question (once, after a
// fade, "Yes" quits), the review prompt answered "later" without a dialog, links only for web
// URLs and only behind the grown-ups' gate.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/CommanBridge.h"
#include "app/GameDialog.h"
#include "app/GrownUpGate.h"
#include "app/HostPolicy.h"
#include "app/ScreenFrame.h"
#include "app/StoreKeys.h"
#include "engine/label.h"
#include "engine/plugin.h"
#include "engine/transition.h"
#include "screen_fixture.h"

using namespace eng;

namespace {

// Drives the quit question, the review prompt and web links through the calls the game uses, with
// two recorders in place of the host: quits counts quit requests and gOpened collects the URLs
// handed over. The fixture clears and installs them before it runs a layer. After a frame the
// tests look at the director's top overlay, read its labels and answer with taps at positions the
// dialog and the gate supply; a null overlay means nothing is being asked.
std::vector<std::string> gOpened;
bool recordOpen(const std::string& url) {
    gOpened.push_back(url);
    return true;
}

void collectTexts(Node* n, std::vector<std::string>& out) {
    if (auto* l = dynamic_cast<Label*>(n)) out.push_back(l->getString());
    for (Node* c : n->getChildren()) collectTexts(c, out);
}

class HostPolicyTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        gOpened.clear();
        // The quit callback captures this fixture, so TearDown has to uninstall it before the
        // object goes away.
        tavrin::policy::install({[this] { ++quits; }, &recordOpen});
        runLayer();
        frames(1);
    }
    void TearDown() override {
        tavrin::policy::uninstall();
        ScreenTest::TearDown();
    }
    std::vector<std::string> overlayTexts() {
        std::vector<std::string> t;
        // No overlay gives an empty list.
        if (Node* o = director().getTopOverlay()) collectTexts(o, t);
        return t;
    }
    void tapDialog(int index, int count) {
        const Vec2 p = tavrin::gameDialogButton(index, count);
        tap(p.x, p.y);
        frames(1);
    }
    int quits = 0;
};

TEST(HostPolicyUrl, OnlyHttpAndHttpsInAnyCase) {
    const struct {
        const char* url;
        bool web;
    } cases[] = {
        {"https://example.org/", true},
        {"http://example.org", true},
        {"HTTPS://EXAMPLE.ORG", true},
        {"HtTp://x", true},
        {"https:/x", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"data:text/html,x", false},
        {" https://x", false},
        {"", false},
        {"httpsx://x", false},
        {"ftp://x", false},
    };
    for (const auto& c : cases) EXPECT_EQ(tavrin::policy::isWebUrl(c.url), c.web) << c.url;
}

TEST_F(HostPolicyTest, QuitQuestionIsAskedOnceAndYesQuits) {
    CommanBridge::getInstance()->showExitDialog();
    CommanBridge::getInstance()->showExitDialog();  // asked again while it is up: still one
    frames(1);
    std::vector<std::string> texts = overlayTexts();
    // Sorting makes the check independent of the order in which the dialog adds its labels.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"Do you want to quit?", "No", "Yes"}));
    tapDialog(1, 2);  // "No"
    // A second question would still be up after this one answer, so the check also covers the
    // repeated call above.
    EXPECT_EQ(director().getTopOverlay(), nullptr);
    EXPECT_EQ(quits, 0);
    CommanBridge::getInstance()->showExitDialog();
    frames(1);
    tapDialog(0, 2);  // "Yes"
    EXPECT_EQ(quits, 1);
}

TEST_F(HostPolicyTest, QuitQuestionWaitsForTheFade) {
    Scene* next = Scene::create();
    next->addChild(Layer::create());
    director().replaceScene(TransitionFade::create(0.5, next));
    frames(1);
    CommanBridge::getInstance()->showExitDialog();
    frames(2);
    EXPECT_EQ(director().getTopOverlay(), nullptr) << "a dialog came during the fade";
    frames(40);
    EXPECT_NE(director().getTopOverlay(), nullptr) << "no dialog after the fade";
}

TEST_F(HostPolicyTest, ReviewIsAnsweredLaterWithoutADialog) {
    CommanBridge::getInstance()->loadPluginKit();
    CommanBridge::getInstance()->showFullAd();  // no ads: the review prompt comes
    EXPECT_EQ(director().getTopOverlay(), nullptr);
    // The answer is stored by the next frame, not inside showFullAd: the key reads 0 here and 2
    // after frames(1).
    EXPECT_EQ(store().getIntegerForKey(keys::isReviewCancle), 0) << "answered before the next frame";
    frames(1);
    EXPECT_EQ(director().getTopOverlay(), nullptr);
    EXPECT_EQ(store().getIntegerForKey(keys::isReviewCancle), 2);
}

TEST_F(HostPolicyTest, LinksOpenOnlyForWebUrlsBehindTheGate) {
    EXPECT_FALSE(plugin::openURL("javascript:alert(1)"));
    frames(1);
    EXPECT_EQ(director().getTopOverlay(), nullptr) << "a gate for a link that never opens";

    // True means only that the link was accepted; it is opened once the gate has been passed.
    ASSERT_TRUE(plugin::openURL("HTTPS://example.org/apps"));
    frames(1);
    ASSERT_NE(director().getTopOverlay(), nullptr);
    EXPECT_TRUE(gOpened.empty()) << "opened before the gate was passed";
    const Vec2 cancel = tavrin::grownUpGateButton('C');
    tap(cancel.x, cancel.y);
    frames(2);
    EXPECT_TRUE(gOpened.empty());

    ASSERT_TRUE(plugin::openURL("https://example.org/apps"));
    frames(1);
    int a = 0, b = 0;
    // The sum is read off the gate's label, because its numbers are not known here: "7 × 8 = ?"
    // gives 7 and 8, and then taps on 5 and 6.
    for (const std::string& s : overlayTexts()) std::sscanf(s.c_str(), "%d \u00d7 %d = ?", &a, &b);
    // Both numbers start at 0, so if no label matches, the test ends here instead of typing an
    // answer.
    ASSERT_GT(a * b, 0);
    for (char digit : std::to_string(a * b)) {
        const Vec2 p = tavrin::grownUpGateButton(digit);
        tap(p.x, p.y);
    }
    const Vec2 ok = tavrin::grownUpGateButton('K');
    tap(ok.x, ok.y);
    frames(2);
    // Exactly one entry also shows that the link cancelled earlier was not opened late.
    ASSERT_EQ(gOpened.size(), 1u);
    EXPECT_EQ(gOpened[0], "https://example.org/apps");
}

}  // namespace
