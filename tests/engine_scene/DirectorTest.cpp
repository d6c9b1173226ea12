/*
 * Steps a Director frame by frame and checks which scene runs, in what order scenes enter, exit
 * and are cleaned up, and when they are released. A run, replace or push request takes hold only
 * at the next frame(), so assertions sit on both sides of that call. The scenes write to one
 * shared log, which the tests clear to compare only the steps that follow. The fade timing tests
 * step eighths of a second, so opacity and scene swaps land on known frames. The view tests check
 * how frame size, design size and policy give scale, visible area and viewport.
 */
#include "engine/events/EventDispatcher.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/TransitionFade.h"
#include "engine/scene/View.h"
#include "tests/engine_scene/SceneTestSupport.h"

using eng::Director;

using DirectorTest = SceneTest;

// Both requests are deferred: getRunningScene() keeps its old value, null for the first scene,
// until frame() makes the switch. Callers can go on using the outgoing scene for the rest of their
// frame.
TEST_F(DirectorTest, RunAndReplaceTakeEffectAtTheNextFrame) {
    Director* director = Director::getInstance();
    std::vector<std::string>& log = events;  // outlives the scenes, which reset() exits
    bool firstGone = false;
    auto* first = LoggingScene::create("A", &log, &firstGone);
    director->runWithScene(first);
    EXPECT_EQ(director->getRunningScene(), nullptr);
    frame();
    EXPECT_EQ(director->getRunningScene(), first);
    EXPECT_EQ(log, (std::vector<std::string>{"A.enter", "A.enterDone"}));

    int ticks = 0;
    first->schedule([&ticks](float) { ++ticks; }, "tick");
    auto* second = LoggingScene::create("B", &log);
    log.clear();
    director->replaceScene(second);
    EXPECT_EQ(director->getRunningScene(), first);
    frame();
    EXPECT_EQ(director->getRunningScene(), second);
    EXPECT_EQ(log, (std::vector<std::string>{"A.exitStart", "A.exit", "A.cleanup", "B.enter", "B.enterDone"}));
    EXPECT_TRUE(firstGone);  // released with everything it owned
    // The callback was put on A before the replacement, yet it does not fire, so the switch has to
    // come before the scheduler's callbacks within a frame.
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(director->getSceneCount(), 1u);
}

TEST_F(DirectorTest, OnlyTheLastReplacementOfAFrameRuns) {
    Director* director = Director::getInstance();
    std::vector<std::string>& log = events;  // outlives the scenes, which reset() exits
    director->runWithScene(LoggingScene::create("A", &log));
    frame();
    bool skippedGone = false;
    director->replaceScene(LoggingScene::create("skipped", &log, &skippedGone));
    director->replaceScene(LoggingScene::create("C", &log));
    log.clear();
    frame();
    EXPECT_TRUE(skippedGone);
    EXPECT_EQ(director->getRunningScene()->getName(), "C");
    // The search also matches skipped.enterDone, which begins with the same text. Other entries of
    // the dropped scene, such as a cleanup, would pass.
    for (const std::string& line : log) EXPECT_EQ(line.find("skipped.enter"), std::string::npos);

    // The same scene handed over twice in a frame, and the running scene handed over again.
    auto* d = LoggingScene::create("D", &log);
    director->replaceScene(d);
    director->replaceScene(d);
    // Gives up the references that create() left in the pool, so d lives on only if the director
    // holds it. Taking the same pointer as next scene twice must not release it in between.
    eng::AutoreleasePool::getInstance().clear();
    frame();
    EXPECT_EQ(director->getRunningScene(), d);
    // Replacing the running scene with itself has to be a no-op: an exit and cleanup here would
    // strip a scene that goes on running.
    director->replaceScene(d);
    log.clear();
    frame();
    EXPECT_EQ(director->getRunningScene(), d);
    EXPECT_TRUE(d->isRunning());
    EXPECT_TRUE(log.empty());
}

TEST_F(DirectorTest, PushAndPop) {
    Director* director = Director::getInstance();
    std::vector<std::string>& log = events;  // outlives the scenes, which reset() exits
    bool topGone = false;
    auto* bottom = LoggingScene::create("A", &log);
    director->runWithScene(bottom);
    frame();
    director->pushScene(LoggingScene::create("B", &log, &topGone));
    log.clear();
    frame();
    // A is exited but not cleaned up, because it stays on the stack and enters again after the
    // pop. B gets its cleanup when popped, as nothing will bring it back.
    EXPECT_EQ(log, (std::vector<std::string>{"A.exitStart", "A.exit", "B.enter", "B.enterDone"}));
    EXPECT_EQ(director->getSceneCount(), 2u);
    director->popScene();
    log.clear();
    frame();
    EXPECT_EQ(director->getRunningScene(), bottom);
    EXPECT_TRUE(topGone);
    EXPECT_EQ(log, (std::vector<std::string>{"B.exitStart", "B.exit", "B.cleanup", "A.enter", "A.enterDone"}));
    director->popScene();  // the last one: the director ends
    EXPECT_TRUE(director->isEnding());
}

TEST_F(DirectorTest, PauseStillDrawsAndStopAnimationDoesNothing) {
    Director* director = Director::getInstance();
    eng::NullRenderBackend backend;
    // The renderer gets the address of a local, so the last line of the test has to take it away
    // again before backend goes out of scope.
    director->getRenderer()->setBackend(&backend);
    auto* scene = eng::Scene::create();
    director->runWithScene(scene);
    frame();
    int ticks = 0, queued = 0;
    scene->schedule([&ticks](float) { ++ticks; }, "tick");

    director->pause();
    director->getScheduler()->performFunctionInMainThread([&queued] { ++queued; });
    frame();
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(queued, 1);  // reports from other threads are not held back by a pause
    // One frame before the pause and one during it: drawing goes on while the scheduled tick
    // stands still.
    EXPECT_EQ(backend.getFrames(), 2u);
    director->resume();
    frame();
    EXPECT_EQ(ticks, 1);

    director->stopAnimation();
    const unsigned int framesBefore = director->getTotalFrames();
    frame();
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(director->getTotalFrames(), framesBefore);
    director->startAnimation();
    frame();
    EXPECT_EQ(ticks, 2);
    EXPECT_FLOAT_EQ(director->getDeltaTime(), 1.0f / 60.0f);
    director->getRenderer()->setBackend(nullptr);
}

TEST_F(DirectorTest, AutoreleasedObjectsDieAtTheEndOfTheFrame) {
    bool gone = false;
    std::vector<std::string>& log = events;  // outlives the scenes, which reset() exits
    RecordingNode::create("temp", &log, &gone);
    EXPECT_FALSE(gone);
    frame();
    EXPECT_TRUE(gone);
}

TEST_F(DirectorTest, FadeTransitionTiming) {
    Director* director = Director::getInstance();
    eng::EventDispatcher* dispatcher = director->getEventDispatcher();
    std::vector<std::string>& log = events;  // outlives the scenes, which reset() exits
    bool outGone = false;
    auto* out = LoggingScene::create("out", &log, &outGone);
    director->runWithScene(out);
    frame(0.125f);
    log.clear();
    auto* in = LoggingScene::create("in", &log);  // made in the frame it is handed over, as games do

    // 1 s fade to red in frames of 1/8 s: covered after 4 frames, done after 8.
    auto* fade = eng::TransitionFade::create(1.0f, in, eng::Color3B(255, 0, 0));
    ASSERT_NE(fade, nullptr);
    director->replaceScene(fade);
    // The frame that switches to the fade already advances it by 1/8 s. The cover takes 0.5 s to
    // become opaque, so its opacity is 0.125 / 0.5 × 255 = 63.75, hence the tolerance of 1 around
    // 64.
    frame(0.125f);
    EXPECT_EQ(director->getRunningScene(), fade);
    EXPECT_EQ(log, (std::vector<std::string>{"out.exitStart", "in.enter"}));
    // Events are off while the fade runs. They must come back on when it ends or is dropped, which
    // the last checks here and the next test cover.
    EXPECT_FALSE(dispatcher->isEnabled());
    EXPECT_TRUE(out->isVisible());
    EXPECT_FALSE(in->isVisible());
    EXPECT_NEAR(fade->getCoverOpacity(), 64, 1);

    // The cover is one untextured red quad drawn after both scenes.
    const eng::RenderFrame& drawn = director->getRenderer()->getFrame();
    ASSERT_FALSE(drawn.batches.empty());
    EXPECT_EQ(drawn.batches.back().texture, nullptr);
    EXPECT_EQ(drawn.batches.back().shader, eng::ShaderKind::PositionColor);
    // The scenes themselves draw nothing, so the four vertices of the frame are the corners of the
    // cover.
    ASSERT_EQ(drawn.vertices.size(), 4u);
    EXPECT_EQ(drawn.vertices[0].color.a, fade->getCoverOpacity());
    EXPECT_GT(drawn.vertices[0].color.r, 0);
    EXPECT_EQ(drawn.vertices[0].color.g, 0);

    for (int i = 0; i < 3; ++i) frame(0.125f);  // 0.5 s: the swap
    EXPECT_EQ(fade->getCoverOpacity(), 255);
    EXPECT_FALSE(out->isVisible());
    EXPECT_TRUE(in->isVisible());
    // The swap only turns visibility over; neither scene gets a lifecycle call until the incoming
    // one takes over from the fade.
    EXPECT_EQ(log, (std::vector<std::string>{"out.exitStart", "in.enter"}));

    for (int i = 0; i < 3; ++i) frame(0.125f);  // 0.875 s
    // Uncovering mirrors covering: 0.125 s are left of the second half, again a quarter of 255.
    EXPECT_NEAR(fade->getCoverOpacity(), 64, 1);
    EXPECT_EQ(director->getRunningScene(), fade);

    frame(0.125f);  // 1 s: finished, the incoming scene takes over at the next frame
    EXPECT_EQ(director->getRunningScene(), fade);
    EXPECT_EQ(director->getNextScene(), in);
    frame(0.125f);
    EXPECT_EQ(director->getRunningScene(), in);
    // in.enter appears once: the incoming scene was entered at the start of the fade and must not
    // be entered again when it takes over. It gets enterDone only after the outgoing scene has
    // exited, and the cleanup comes last.
    EXPECT_EQ(log, (std::vector<std::string>{"out.exitStart", "in.enter", "out.exit", "in.enterDone", "out.cleanup"}));
    EXPECT_TRUE(outGone);
    EXPECT_TRUE(dispatcher->isEnabled());
    EXPECT_TRUE(in->isRunning());
    EXPECT_EQ(director->getSceneCount(), 1u);
}

TEST_F(DirectorTest, ReplacingDuringAFadeLeavesNothingRunning) {
    Director* director = Director::getInstance();
    std::vector<std::string>& log = events;  // outlives the scenes, which reset() exits
    bool inGone = false;
    director->runWithScene(LoggingScene::create("out", &log));
    frame();
    auto* in = LoggingScene::create("in", &log, &inGone);
    director->replaceScene(eng::TransitionFade::create(1.0f, in));
    frame();
    auto* other = LoggingScene::create("other", &log);
    // Cuts the fade short after its first frame. The incoming scene has to go with the fade, and
    // the events that were switched off have to be switched on again.
    director->replaceScene(other);
    log.clear();
    frame();
    EXPECT_EQ(director->getRunningScene(), other);
    EXPECT_TRUE(other->isRunning());
    EXPECT_TRUE(inGone);
    EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
    // A transition to the running scene itself is refused.
    EXPECT_EQ(eng::TransitionFade::create(1.0f, other), nullptr);
}

TEST_F(DirectorTest, SizesComeFromTheView) {
    Director* director = Director::getInstance();
    EXPECT_EQ(director->getWinSize(), eng::Size(960, 640));
    eng::View* view = eng::View::createWithFrameSize("t", {1000, 500});
    director->setView(view);
    // NO_BORDER takes the larger of 1000 / 500 = 2 and 500 / 500 = 1. At scale 2 the frame shows
    // 500 × 250 points, and the missing 250 points of height are split evenly, hence the origin at
    // y = 125.
    view->setDesignResolutionSize(500, 500, eng::ResolutionPolicy::NO_BORDER);
    EXPECT_EQ(director->getWinSize(), eng::Size(500, 500));
    EXPECT_EQ(director->getVisibleSize(), eng::Size(500, 250));
    EXPECT_EQ(director->getVisibleOrigin(), eng::Vec2(0, 125));
    // A scene made now fills the visible size.
    EXPECT_EQ(eng::Scene::create()->getContentSize(), eng::Size(500, 250));
}

TEST(ViewTest, ResolutionPolicies) {
    using eng::ResolutionPolicy;
    // viewport is in pixels, design and visible in points. design is what the view reports
    // afterwards: FIXED_HEIGHT widens it to 1000 / 1 = 1000, FIXED_WIDTH shortens it to 500 / 2 =
    // 250. The viewport is centred, so SHOW_ALL starts at (1000 - 500) / 2 = 250 and NO_BORDER at
    // (500 - 1000) / 2 = -250.
    struct Case {
        const char* name;
        ResolutionPolicy policy;
        float scaleX, scaleY;
        eng::Size design, visible;
        eng::Vec2 origin;
        eng::Rect viewport;
    };
    // Frame 1000 × 500 pixels, design 500 × 500 points.
    const Case cases[] = {
        {"exact fit stretches", ResolutionPolicy::EXACT_FIT, 2, 1, {500, 500}, {500, 500}, {0, 0}, {0, 0, 1000, 500}},
        {"show all letterboxes", ResolutionPolicy::SHOW_ALL, 1, 1, {500, 500}, {500, 500}, {0, 0}, {250, 0, 500, 500}},
        {"no border crops", ResolutionPolicy::NO_BORDER, 2, 2, {500, 500}, {500, 250}, {0, 125}, {0, -250, 1000, 1000}},
        {"fixed height widens", ResolutionPolicy::FIXED_HEIGHT, 1, 1, {1000, 500}, {1000, 500}, {0, 0}, {0, 0, 1000, 500}},
        {"fixed width", ResolutionPolicy::FIXED_WIDTH, 2, 2, {500, 250}, {500, 250}, {0, 0}, {0, 0, 1000, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::View* view = eng::View::createWithFrameSize("t", {1000, 500});
        view->setDesignResolutionSize(500, 500, c.policy);
        EXPECT_FLOAT_EQ(view->getScaleX(), c.scaleX);
        EXPECT_FLOAT_EQ(view->getScaleY(), c.scaleY);
        EXPECT_EQ(view->getDesignResolutionSize(), c.design);
        EXPECT_EQ(view->getVisibleSize(), c.visible);
        EXPECT_EQ(view->getVisibleOrigin(), c.origin);
        EXPECT_EQ(view->getViewportRect(), c.viewport);
    }
    eng::AutoreleasePool::getInstance().clear();
}

TEST(ViewTest, WindowPointsToDesignPoints) {
    eng::View* view = eng::View::createWithFrameSize("t", {1000, 500});
    view->setDesignResolutionSize(751, 1334, eng::ResolutionPolicy::EXACT_FIT);
    // Top-left pixel is the design's top-left; the bottom-right pixel its bottom-right.
    const eng::Vec2 topLeft = view->convertFramePointToDesign({0, 0});
    // The y axis turns over: frame points count down from the top, design points up from the
    // bottom, so frame y 0 is design y 1334.
    EXPECT_NEAR(topLeft.x, 0, 1e-3f);
    EXPECT_NEAR(topLeft.y, 1334, 1e-3f);
    const eng::Vec2 bottomRight = view->convertFramePointToDesign({1000, 500});
    EXPECT_NEAR(bottomRight.x, 751, 1e-3f);
    EXPECT_NEAR(bottomRight.y, 0, 1e-3f);
    // Without a design resolution a point is a pixel.
    eng::View* plain = eng::View::create("p");
    EXPECT_EQ(plain->getDesignResolutionSize(), eng::Size(960, 640));
    EXPECT_TRUE(plain->isOpenGLReady());
    eng::AutoreleasePool::getInstance().clear();
}

TEST_F(DirectorTest, FadeIntoTheFirstScene) {
    Director* director = Director::getInstance();
    std::vector<std::string>& log = events;
    auto* first = LoggingScene::create("first", &log);
    director->runWithScene(eng::TransitionFade::create(0.5f, first, eng::Color3B(0, 0, 255)));
    // The fade is done after 0.5 / 0.125 = 4 frames, the fifth makes first the running scene and
    // the sixth is spare. There is no outgoing scene, so the log holds only first's own entries,
    // once each.
    for (int i = 0; i < 6; ++i) frame(0.125f);
    EXPECT_EQ(director->getRunningScene(), first);
    EXPECT_EQ(log, (std::vector<std::string>{"first.enter", "first.enterDone"}));
    EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
}
