// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/event.h"
#include "engine/layer.h"
#include "engine/node.h"
#include "engine/transition.h"
#include "engine_fixture.h"

using namespace eng;

namespace {

// A node with a size but no picture. Nothing owns it yet, so it lasts only until the end of the
// frame unless a parent adopts it or it is retained.
Node* boxNode(float w, float h) {
    Node* n = Node::create();
    n->setContentSize({w, h});
    return n;
}

// Compares the lower left corner and the size. A failure is reported at these lines, so a caller
// with several cases needs a trace to tell them apart.
void expectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_FLOAT_EQ(r.minX(), x);
    EXPECT_FLOAT_EQ(r.minY(), y);
    EXPECT_FLOAT_EQ(r.size.width, w);
    EXPECT_FLOAT_EQ(r.size.height, h);
}

}  // namespace

// --- transforms and boxes -------------------------------------------------------------------

TEST_F(EngineTest, BoundingBoxFollowsAnchorScaleAndRotation) {
    // All boxes are centred on (100, 100), where the node's middle is placed. In the 270 degree
    // case 100 x 40 is first scaled to 200 x 20, then turned to 20 x 200, so its corner is at (90,
    // 0).
    struct Case {
        float rotation, sx, sy;
        Rect expected;
    } cases[] = {
        {0, 1, 1, {50, 80, 100, 40}},
        {90, 1, 1, {80, 50, 40, 100}},  // a turned sprite has a turned box
        {180, 1, 1, {50, 80, 100, 40}},
        {270, 2, 0.5f, {90, 0, 20, 200}},  // separate x / y scales, then the turn
        {0, 2, 0.5f, {0, 90, 200, 20}},
    };
    for (const Case& c : cases) {
        Node* n = boxNode(100, 40);
        n->setPosition(100, 100);
        n->setRotation(c.rotation);
        n->setScale(c.sx, c.sy);
        SCOPED_TRACE(c.rotation);
        expectRect(n->getBoundingBox(), c.expected.minX(), c.expected.minY(), c.expected.size.width,
                   c.expected.size.height);
    }
}

TEST_F(EngineTest, IgnoreAnchorPlacesTheCornerButScalesAboutTheAnchor) {
    Node* n = boxNode(768, 1024);
    // The position now places the lower left corner, so the box starts at (0, 0) although the
    // anchor is at the top middle.
    n->setIgnoreAnchorPointForPosition(true);
    n->setAnchorPoint({0.5f, 1.0f});
    expectRect(n->getBoundingBox(), 0, 0, 768, 1024);
    n->setScale(1.0f, 0.92f);  // the host's squeeze keeps the top edge in place
    Rect r = n->getBoundingBox();
    EXPECT_FLOAT_EQ(r.maxY(), 1024);
    // The height shrinks to 942.08 and the top stays at 1024, so the bottom edge rises to 81.92.
    EXPECT_NEAR(r.minY(), 1024 * 0.08f, 1e-3);
}

TEST_F(EngineTest, ConvertToNodeSpaceInvertsTheWholeChain) {
    Node* parent = boxNode(200, 200);
    parent->setPosition(300, 400);
    parent->setRotation(90);
    parent->setScale(2);
    Node* child = boxNode(10, 10);
    child->setPosition(20, 30);
    parent->addChild(child);
    // The way there and back alone would also pass if both directions shared the same wrong turn,
    // so the check after it pins down a known world point.
    Vec2 world = child->convertToWorldSpace({5, 5});
    Vec2 back = child->convertToNodeSpace(world);
    EXPECT_NEAR(back.x, 5, 1e-4);
    EXPECT_NEAR(back.y, 5, 1e-4);
    // Clockwise: the parent's +x points down the screen.
    Vec2 px = parent->convertToWorldSpace({200, 100});
    // (200, 100) is the middle of the parent's right edge, 100 from its centre. Scale 2 makes that
    // 200, and the clockwise quarter turn points it down: (300, 400 - 200).
    EXPECT_NEAR(px.x, 300, 1e-3);
    EXPECT_NEAR(px.y, 200, 1e-3);
}

TEST_F(EngineTest, ChildrenDrawInZOrderThenInsertionOrder) {
    Node* root = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    // The child with the lowest z goes in second, and the two with equal z go in around it, so
    // neither insertion order nor z alone gives the expected result.
    root->addChild(a, 5);
    root->addChild(b, 0);
    root->addChild(c, 5);
    // Stops the test here on a wrong count, before the indexing below could run past the end.
    ASSERT_EQ(root->getChildren().size(), 3u);
    EXPECT_EQ(root->getChildren()[0], b);
    EXPECT_EQ(root->getChildren()[1], a);
    EXPECT_EQ(root->getChildren()[2], c);
    c->setTag(1000);
    EXPECT_EQ(root->getChildByTag(1000), c);
}

// --- actions ----------------------------------------------------------------------------------

TEST_F(EngineTest, SequenceHandsLeftoverTimeToTheNextStepInTheSameFrame) {
    Layer* layer = runLayer();
    Node* n = Node::create();
    layer->addChild(n);
    int firedAtFrame = -1;
    // Declared outside the loops because the callback reads it by reference, and the second loop
    // goes on from where the first stopped.
    int frame = 0;
    // 0.99 s steps end inside a frame: the 0.01 s past the end of the first belongs to the second.
    n->runAction(Sequence::create({MoveTo::create(0.99, {600, 0}), MoveTo::create(0.99, {600, 990}),
                                   CallFunc::create([&] { firedAtFrame = frame; })}));
    for (frame = 1; frame <= 60; ++frame) director().tick(1.0 / 60);
    EXPECT_FLOAT_EQ(n->getPositionX(), 600);
    EXPECT_NEAR(n->getPositionY(), 10, 0.01);  // frame 60 (1.0 s): 0.01 s into the second move
    for (; frame <= 121; ++frame) director().tick(1.0 / 60);
    // 119 / 60 is 1.983 s, the first frame past 1.98 s. If the leftover 0.01 s were lost, the
    // second move would start at 1.0 s and end in frame 120.
    EXPECT_EQ(firedAtFrame, 119);  // the frame that passes 1.98 s, not one later
    EXPECT_FLOAT_EQ(n->getPositionY(), 990);
}

TEST_F(EngineTest, ActionEndsExactlyAtItsDuration) {
    Layer* layer = runLayer();
    Node* n = Node::create();
    layer->addChild(n);
    // 30 frames of delay and 30 of fade. Rounding in the summed frame times must not push the end
    // into frame 61.
    n->runAction(Sequence::create({DelayTime::create(0.5), FadeTo::create(0.5, 0)}));
    frames(59);
    EXPECT_GT(n->getOpacity(), 0);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    frames(1);
    EXPECT_EQ(n->getOpacity(), 0);
    // The finished sequence is also taken off the node, in the same frame.
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(EngineTest, OverlappingMovesAddUp) {
    Layer* layer = runLayer();
    Node* shops = Node::create();
    layer->addChild(shops);
    // Two presses half a second apart, each "one screen further from here".
    shops->runAction(MoveTo::create(2.0, {0, shops->getPositionY() + 1024}));
    frames(30);
    // The first move is a quarter done, at 256, so this one aims at 1280, a distance of 1024. Both
    // distances have to count: 2048 at the end, where a move that simply set its own target would
    // stop at 1280.
    shops->runAction(MoveTo::create(2.0, {0, shops->getPositionY() + 1024}));
    frames(150);
    EXPECT_EQ(shops->getPositionY(), 2048.0f);
    EXPECT_EQ(shops->getPositionX(), 0.0f);
}

TEST_F(EngineTest, SpawnRepeatAndRepeatForeverKeepTime) {
    Layer* layer = runLayer();
    Node* n = Node::create();
    layer->addChild(n);
    int calls = 0;
    // The repeats must carry no lost time: a frame lost per round would push the fourth call past
    // frame 120.
    n->runAction(RepeatForever::create(
        Sequence::create({DelayTime::create(0.5), CallFunc::create([&] { ++calls; })})));
    Node* m = Node::create();
    layer->addChild(m);
    // The spawn lasts as long as its longest part: two rounds of 1.0 s, not the 1.0 s move. Hide
    // therefore runs at 2.0 s, in frame 120.
    m->runAction(Sequence::create(
        {Spawn::create(
             {Repeat::create(Sequence::create({RotateTo::create(0.5, -10), RotateTo::create(0.5, 10)}), 2),
              MoveTo::create(1.0, {100, 0})}),
         Hide::create()}));
    frames(119);
    EXPECT_TRUE(m->isVisible());
    frames(1);
    EXPECT_FALSE(m->isVisible());
    EXPECT_FLOAT_EQ(m->getRotation(), 10);
    EXPECT_EQ(calls, 4);  // 0.5, 1.0, 1.5, 2.0
}

TEST_F(EngineTest, ActionsWaitUntilTheNodeRuns) {
    Node* loose = Node::create();
    // Without this the node would die at the end of the first frame, as it has no parent. The
    // release below hands it over to the layer.
    loose->retain();
    loose->runAction(MoveTo::create(0.5, {100, 0}));
    frames(60);
    EXPECT_EQ(loose->getPositionX(), 0);
    Layer* layer = runLayer();
    layer->addChild(loose);
    loose->release();
    // The second spent outside a scene does not count: the move still needs its full 0.5 s, which
    // is 30 frames.
    frames(30);
    EXPECT_FLOAT_EQ(loose->getPositionX(), 100);
}

// --- timers -----------------------------------------------------------------------------------

TEST_F(EngineTest, OneShotTimerFiresOnItsFrameAndAPendingKeyIsNotRearmed) {
    Layer* layer = runLayer();
    int fired = 0, frame = 0, firedAt = 0;
    layer->scheduleOnce("touch_true", 1.0, [&] {
        ++fired;
        firedAt = frame;
    });
    // Stops halfway, so the first timer is still pending when its key is used again.
    for (frame = 1; frame <= 30; ++frame) director().tick(kFrame);
    layer->scheduleOnce("touch_true", 0.1, [&] { fired += 100; });  // pending: ignored
    for (; frame <= 120; ++frame) director().tick(kFrame);
    // The second callback would have added 100, so 1 shows that it never ran.
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(firedAt, 60);
    // Once fired, the key can be scheduled again.
    layer->scheduleOnce("touch_true", 0.5, [&] { fired += 10; });
    frames(30);
    EXPECT_EQ(fired, 11);
}

TEST_F(EngineTest, TimerCanRescheduleItsOwnKey) {
    Layer* layer = runLayer();
    int fired = 0;
    // The function captures itself by reference, so it has to outlive the timers that call it.
    std::function<void()> again = [&] {
        // This works only if the key is free again before the callback runs. Were it still
        // pending, the new timer would be ignored and fired would stay at 1.
        if (++fired < 3) layer->scheduleOnce("tick", 0.5, again);
    };
    layer->scheduleOnce("tick", 0.5, again);
    // The calls fall in frames 30, 60 and 90, with one frame to spare.
    frames(91);
    EXPECT_EQ(fired, 3);
}

// --- deferred destruction -----------------------------------------------------------------------

TEST_F(EngineTest, NodeRemovingItselfFromItsOwnCallbacksIsSafe) {
    // Taken before the scene is built, so that the count after the reset shows whether the scene
    // or the removed nodes left anything behind.
    const int64_t before = Ref::liveObjects();
    {
        Layer* layer = runLayer();
        Node* n = Node::create();
        layer->addChild(n);
        bool afterRemoval = false;
        n->runAction(Sequence::create({DelayTime::create(0.1), CallFunc::create([&, n] {
                                           // Removing the node stops its actions, so the next step
                                           // of this very sequence must not run.
                                           n->removeFromParent();
                                           n->setPosition(5, 5);  // still alive in this frame
                                           afterRemoval = true;
                                       }),
                                       CallFunc::create([&] { ADD_FAILURE() << "stopped node ran on"; })}));
        Node* t = Node::create();
        layer->addChild(t);
        t->scheduleOnce("bye", 0.1, [t] { t->removeFromParent(); });
        // A move is still under way when the timer removes its node, so the removal has to deal
        // with both.
        t->runAction(MoveTo::create(1.0, {10, 10}));
        frames(10);
        EXPECT_TRUE(afterRemoval);
        EXPECT_EQ(layer->getChildren().size(), 0u);
        // Gives a leftover timer or action another second in which to show itself.
        frames(60);
    }
    director().reset();
    EXPECT_EQ(Ref::liveObjects(), before);
}

TEST_F(EngineTest, ReplacingTheSceneFromItsOwnTouchHandlerIsSafe) {
    Layer* layer = runLayer();
    auto* listener = EventListenerTouchAllAtOnce::create();
    int began = 0;
    // The handler empties the layer it belongs to and replaces the scene while the touch is still
    // being delivered. The layer and this listener must stay alive until the handler returns.
    listener->onTouchesBegan = [&, layer](const TouchBatch&, Event*) {
        ++began;
        layer->removeAllChildren();
        director().replaceScene(Scene::create());
        layer->setKeypadEnabled(true);  // the old screen still works until the frame ends
    };
    director().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, layer);
    director().queueTouches(TouchPhase::Began, {{0, {10, 10}}});
    director().queueTouches(TouchPhase::Ended, {{0, {10, 10}}});
    frames(1);
    EXPECT_EQ(began, 1);
    EXPECT_TRUE(director().getRunningScene()->getChildren().empty());  // the new, empty scene
    frames(2);
    // The old layer's listeners go with it, the one added by setKeypadEnabled in its last frame
    // included.
    EXPECT_EQ(director().getEventDispatcher().listenerCount(), 0u);
}

TEST_F(EngineTest, UnadoptedNodesDieAtTheEndOfTheFrame) {
    const int64_t before = Ref::liveObjects();
    Node::create();
    // Actions follow the same rule as nodes: this sequence and the delay inside it are run by
    // nobody and have to go too.
    Sequence::create({DelayTime::create(1)});
    EXPECT_GT(Ref::liveObjects(), before);
    frames(1);
    EXPECT_EQ(Ref::liveObjects(), before);
}

// --- events -------------------------------------------------------------------------------------

TEST_F(EngineTest, NoTouchOrKeyReachesEitherScreenDuringAFade) {
    Layer* oldLayer = runLayer();
    int oldTouches = 0, newTouches = 0, keys = 0;
    auto* l1 = EventListenerTouchAllAtOnce::create();
    l1->onTouchesBegan = [&](const TouchBatch&, Event*) { ++oldTouches; };
    director().getEventDispatcher().addEventListenerWithSceneGraphPriority(l1, oldLayer);
    auto* k1 = EventListenerKeyboard::create();
    k1->onKeyReleased = [&](int, Event*) { ++keys; };
    director().getEventDispatcher().addEventListenerWithSceneGraphPriority(k1, oldLayer);

    Scene* next = Scene::create();
    Layer* newLayer = Layer::create();
    next->addChild(newLayer);
    auto* l2 = EventListenerTouchAllAtOnce::create();
    l2->onTouchesBegan = [&](const TouchBatch&, Event*) { ++newTouches; };
    director().getEventDispatcher().addEventListenerWithSceneGraphPriority(l2, newLayer);
    director().replaceScene(TransitionFade::create(1.0, next));
    // The switch is made by the tick, not by replaceScene, so one frame passes before the fade can
    // be checked.
    frames(1);
    ASSERT_TRUE(director().isInTransition());
    // The fade takes 60 frames and one has passed, so these rounds fill frames 2 to 59, all inside
    // it.
    for (int i = 0; i < 58; ++i) {
        director().queueTouches(TouchPhase::Began, {{0, {100, 100}}});
        director().queueTouches(TouchPhase::Ended, {{0, {100, 100}}});
        director().queueKey(KEY_BACK, false);
        frames(1);
    }
    EXPECT_EQ(oldTouches + newTouches + keys, 0);
    frames(2);
    EXPECT_FALSE(director().isInTransition());
    EXPECT_EQ(director().getRunningScene(), next);
    // The same touch now arrives, which shows that the new listener was in place all along and
    // only the fade kept it silent.
    director().queueTouches(TouchPhase::Began, {{0, {100, 100}}});
    frames(1);
    EXPECT_EQ(newTouches, 1);
    EXPECT_EQ(oldTouches, 0);
}

TEST_F(EngineTest, TouchesArriveInDesignSpaceThroughTheExactFitView) {
    director().getView()->setFrameSize({384, 2048});  // x squeezed by 2, y stretched by 2
    Layer* layer = runLayer();
    Vec2 got;
    auto* l = EventListenerTouchAllAtOnce::create();
    l->onTouchesBegan = [&](const TouchBatch& t, Event*) { got = t.front()->getLocation(); };
    director().getEventDispatcher().addEventListenerWithSceneGraphPriority(l, layer);
    // x is doubled and y halved on the way back to the 768 x 1024 design: 192 becomes 384 and 1024
    // becomes 512.
    director().queueTouches(TouchPhase::Began, {{0, {192, 1024}}});  // the view's centre
    frames(1);
    EXPECT_FLOAT_EQ(got.x, 384);
    EXPECT_FLOAT_EQ(got.y, 512);
}

TEST_F(EngineTest, DisabledListenerHearsNothingAndFrontNodeHearsFirst) {
    Layer* layer = runLayer();
    Node* back = Node::create();
    Node* front = Node::create();
    layer->addChild(back, 0);
    layer->addChild(front, 1);
    std::vector<int> order;
    auto* lb = EventListenerTouchAllAtOnce::create();
    lb->onTouchesBegan = [&](const TouchBatch&, Event*) { order.push_back(1); };
    auto* lf = EventListenerTouchAllAtOnce::create();
    lf->onTouchesBegan = [&](const TouchBatch&, Event*) { order.push_back(2); };
    // The back listener is added first, so hearing the front one first must come from the drawing
    // order and not from the order of adding.
    director().getEventDispatcher().addEventListenerWithSceneGraphPriority(lb, back);
    director().getEventDispatcher().addEventListenerWithSceneGraphPriority(lf, front);
    director().queueTouches(TouchPhase::Began, {{0, {1, 1}}});
    frames(1);
    lf->setEnabled(false);
    // Uses touch id 1 because touch 0 was never ended.
    director().queueTouches(TouchPhase::Began, {{1, {1, 1}}});
    frames(1);
    // The first touch gives 2 then 1, and the second only 1, as the front listener is disabled.
    EXPECT_EQ(order, (std::vector<int>{2, 1, 1}));
}

TEST_F(EngineTest, ManyOverlappingMovesStillAddUpExactly) {
    Layer* layer = runLayer();
    Node* shops = Node::create();
    layer->addChild(shops);
    for (int press = 0; press < 5; ++press) {  // five presses, 0.5 s apart, each +1024
        // The target is computed from a position that up to three running moves are still
        // changing, so rounding could build up with each press.
        shops->runAction(MoveTo::create(2.0, {0, shops->getPositionY() + 1024}));
        frames(30);
    }
    // The last press comes at frame 120 and needs 120 frames more. The loop already gave it 30, so
    // all moves are over here.
    frames(120);
    // Exact on purpose: 5 x 1024, with no rounding left over.
    EXPECT_EQ(shops->getPositionY(), 5120.0f);
}

TEST_F(EngineTest, ActionStartedByATimerEndsItsDurationAfterTheTimer) {
    Layer* layer = runLayer();
    Node* n = Node::create();
    layer->addChild(n);
    int frame = 0, doneAt = -1;
    // A timer due at 0.5 s starts a 0.5 s action: it ends exactly 1.0 s after the start.
    layer->scheduleOnce("open", 0.5, [&, n] {
        n->runAction(Sequence::create({FadeTo::create(0.5, 0), CallFunc::create([&] { doneAt = frame; })}));
    });
    for (frame = 1; frame <= 70; ++frame) director().tick(kFrame);
    // The timer fires in frame 30 and the action's 30 frames start after it. Counting frame 30
    // itself would give 59, and starting a frame late would give 61.
    EXPECT_EQ(doneAt, 60);
}
