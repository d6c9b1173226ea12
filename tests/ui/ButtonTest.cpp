// Buttons driven by synthetic touches through the dispatcher: event sequences, swallowing,
// disabled and hidden buttons, world-space hit tests, the pressed zoom, the state images
// and the shine.
#include <gtest/gtest.h>

#include "engine/actions/RepeatForever.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/sprites/Sprite.h"
#include "engine/ui/Button.h"
#include "tests/ui/UiTestSupport.h"

using eng::ui::Button;
using eng::ui::TextureResType;

namespace {

// Each test places a button at known coordinates, sends it touches with a Finger and compares the
// recorded events, or the visible state images, with what is expected. The events are logged as
// letters: a completed tap reads BEK and a cancelled touch ends in C. The fixture registers image
// frames of fixed size under the names the buttons ask for, which is what makes the hit areas and
// positions in the tests predictable. A second listener behind the button shows which touches it
// lets through.
class ButtonTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        addFrame("btn", 100, 40);
        addFrame("btnDown", 100, 40);
        addFrame("btnOff", 100, 40);
        addFrame("Shine3", 20, 60);
    }
    // A 100 × 40 button centred at (200, 100): it covers x 150…250, y 80…120.
    Button* button() {
        Button* b = Button::create("btn", "btnDown", "btnOff", TextureResType::PLIST);
        b->setPosition(200, 100);
        scene->addChild(b);
        return b;
    }
    // A listener behind everything that logs the phases it sees.
    void listenBehind(std::string* log) {
        auto* l = eng::EventListenerTouchOneByOne::create();
        l->onTouchBegan = [log](eng::Touch*, eng::Event*) {
            // Returning true claims the touch; without that the listener would not be told of its
            // end.
            log->push_back('b');
            return true;
        };
        l->onTouchEnded = [log](eng::Touch*, eng::Event*) { log->push_back('e'); };
        eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(l, 1);
    }
};

}  // namespace

// The first point of a path is the press, the last one the release or cancel, and those between
// are moves. What counts is where the finger is at release: leaving and coming back still ends in
// EK, while letting go at x 300, past the right edge at 250, ends in C.
TEST_F(ButtonTest, TouchSequencesGiveEventTypes) {
    struct Case {
        const char* name;
        std::vector<eng::Vec2> path;  // down, moves..., up
        bool cancel;
        std::string expected;
    };
    const Case cases[] = {
        {"tap", {{200, 100}, {200, 100}}, false, "BEK"},
        {"drag inside", {{200, 100}, {210, 105}, {220, 110}}, false, "BMEK"},
        {"leave and release outside", {{200, 100}, {300, 100}, {300, 100}}, false, "BMC"},
        {"leave and come back", {{200, 100}, {300, 100}, {210, 100}, {210, 100}}, false, "BMMEK"},
        {"system cancel", {{200, 100}, {205, 100}}, true, "BMC"},
        {"miss", {{10, 10}, {200, 100}}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Button* b = button();
        std::string log;
        record(b, &log);
        Finger f;
        f.down(c.path.front().x, c.path.front().y);
        // Stops before the last point, which is handled below; a path of two points gives no moves
        // here.
        for (size_t i = 1; i + 1 < c.path.size(); ++i) f.move(c.path[i].x, c.path[i].y);
        if (c.cancel) {
            // The last point is a move in this case, so the two-point cancel path logs B, then M,
            // then C.
            f.move(c.path.back().x, c.path.back().y);
            f.cancel();
        } else {
            f.up(c.path.back().x, c.path.back().y);
        }
        EXPECT_EQ(log, c.expected);
        EXPECT_FALSE(b->isHighlighted());
        // The next case puts its button in the same place, so this one must not stay there to take
        // the touch.
        b->removeFromParent();
    }
}

TEST_F(ButtonTest, ClaimedTouchIsSwallowedUnlessToldOtherwise) {
    Button* b = button();
    std::string behind, log;
    record(b, &log);
    listenBehind(&behind);
    Finger f;
    f.down(200, 100);
    f.up(200, 100);
    EXPECT_EQ(log, "BEK");
    EXPECT_EQ(behind, "");

    b->setSwallowTouches(false);
    f.down(200, 100);
    f.up(200, 100);
    EXPECT_EQ(behind, "be");
    // A miss always goes through.
    f.down(10, 10);
    // The log is not cleared and the finger is not lifted, so a single b joins the earlier "be".
    EXPECT_EQ(behind, "beb");
}

TEST_F(ButtonTest, DisabledOrHiddenButtonGetsNothingAndLetsTouchesThrough) {
    Button* b = button();
    std::string behind, log;
    record(b, &log);
    listenBehind(&behind);
    Finger f;

    b->setEnabled(false);
    f.down(200, 100);
    f.up(200, 100);
    EXPECT_EQ(log, "");
    EXPECT_EQ(behind, "be");
    EXPECT_TRUE(b->getRendererDisabled()->isVisible());
    EXPECT_FALSE(b->getRendererNormal()->isVisible());

    b->setEnabled(true);
    EXPECT_TRUE(b->getRendererNormal()->isVisible());
    auto* parent = eng::Node::create();
    // Removed without cleanup, since the same button goes straight to another parent and is used
    // again.
    b->removeFromParentAndCleanup(false);
    parent->addChild(b);
    scene->addChild(parent);
    // The button's own visible flag is untouched; a hidden ancestor is enough to keep touches
    // away.
    parent->setVisible(false);
    f.down(200, 100);
    f.up(200, 100);
    EXPECT_EQ(log, "");

    parent->setVisible(true);
    b->setTouchEnabled(false);
    f.down(200, 100);
    f.up(200, 100);
    EXPECT_EQ(log, "");
    b->setTouchEnabled(true);
    f.down(200, 100);
    f.up(200, 100);
    // The log was never cleared, so this also shows that none of the blocked taps left anything in
    // it.
    EXPECT_EQ(log, "BEK");
}

// The finger lifts inside the button, which would normally give EK, but disabling in between turns
// the end into C. The log is read only after both steps, so the test does not fix which of them
// sends it.
TEST_F(ButtonTest, DisablingDuringTheTouchEndsItCancelled) {
    Button* b = button();
    std::string log;
    record(b, &log);
    Finger f;
    f.down(200, 100);
    b->setEnabled(false);
    f.up(200, 100);
    EXPECT_EQ(log, "BC");
}

TEST_F(ButtonTest, HitTestUsesTheWorldTransform) {
    auto* parent = eng::Node::create();
    parent->setPosition(400, 300);
    parent->setScale(2.0f);
    parent->setRotation(90.0f);  // clockwise: local +x points down in the world
    scene->addChild(parent);
    Button* b = Button::create("btn", "", "", TextureResType::PLIST);
    parent->addChild(b);  // 100 × 40 centred on the parent: 80 wide and 200 high in the world
    std::string log;
    record(b, &log);
    Finger f;
    // The offset (0, -90) turns back and halves to 45 along local x, within the half-width of 50.
    f.down(400, 300 - 90);  // inside, near the bottom end
    f.up(400, 300 - 90);
    EXPECT_EQ(log, "BEK");
    log.clear();
    // The offset (90, 0) becomes 45 along local y, beyond the half-height of 20, although a box
    // scaled but not turned would reach x 500.
    f.down(400 + 90, 300);  // inside the unrotated box, outside the rotated one
    f.up(400 + 90, 300);
    EXPECT_EQ(log, "");
}

TEST_F(ButtonTest, PressedZoomGrowsAndReturns) {
    Button* b = button();
    b->setPressedActionEnabled(true);
    b->setZoomScale(0.1f);
    Finger f;
    f.down(200, 100);
    // Ten frames, about 0.17 s at 60 a second, let the zoom finish before the scale is read.
    frames(10);
    EXPECT_FLOAT_EQ(b->getRendererClicked()->getScale(), 1.1f);
    EXPECT_TRUE(b->getRendererClicked()->isVisible());
    EXPECT_FLOAT_EQ(b->getScale(), 1.0f);  // the button itself keeps its scale
    f.up(200, 100);
    frames(10);
    // Both images must be back at 1, or the next press would start from an enlarged one.
    EXPECT_FLOAT_EQ(b->getRendererClicked()->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(b->getRendererNormal()->getScale(), 1.0f);
    EXPECT_TRUE(b->getRendererNormal()->isVisible());

    // Without a pressed image the normal one zooms; without the action nothing does.
    Button* plain = Button::create("btn", "", "", TextureResType::PLIST);
    plain->setPosition(500, 100);
    scene->addChild(plain);
    // No zoom scale is set on this button, so the 1.1 below also pins the default of 0.1.
    plain->setPressedActionEnabled(true);
    f.down(500, 100);
    frames(10);
    EXPECT_FLOAT_EQ(plain->getRendererNormal()->getScale(), 1.1f);
    f.up(500, 100);
    // No frame has run since the release, so the image may still be enlarged here; with the action
    // off it must still settle at 1.
    plain->setPressedActionEnabled(false);
    f.down(500, 100);
    frames(10);
    EXPECT_FLOAT_EQ(plain->getRendererNormal()->getScale(), 1.0f);
}

TEST_F(ButtonTest, ImagesFromFilesFramesAndMissingOnes) {
    // A normal image that can't be found means no button at all, both for a frame name and with
    // the default resource type.
    EXPECT_EQ(Button::create("nope", "", "", TextureResType::PLIST), nullptr);
    EXPECT_EQ(Button::create("no/such/file.png"), nullptr);
    Button* b = button();
    EXPECT_EQ(b->getContentSize(), eng::Size(100, 40));
    addFrame("wide", 160, 50);
    EXPECT_TRUE(b->loadTextureNormal("wide", TextureResType::PLIST));
    EXPECT_EQ(b->getContentSize(), eng::Size(160, 50));
    // The content size follows the new normal image, and the image sits at its centre: 160 / 2 and
    // 50 / 2.
    EXPECT_EQ(b->getRendererNormal()->getPosition(), eng::Vec2(80, 25));
    EXPECT_FALSE(b->loadTextureNormal("missing", TextureResType::PLIST));
    // A failed load must leave the earlier image and its name in place.
    EXPECT_EQ(b->getNormalFile(), "wide");
    // Not bright: the disabled look, but touches still arrive.
    std::string log;
    record(b, &log);
    b->setBright(false);
    EXPECT_TRUE(b->getRendererDisabled()->isVisible());
    Finger f;
    f.down(200, 100);
    f.up(200, 100);
    EXPECT_EQ(log, "BEK");
}

// The handler runs while the dispatcher is still delivering the release, so the button goes away
// in the middle of its own event. The pointer b is not used after that, since removal may have
// freed the button.
TEST_F(ButtonTest, RemovingTheButtonInsideItsHandlerIsSafe) {
    Button* b = button();
    int ended = 0;
    b->addTouchEventListener([&ended](eng::Ref* sender, eng::ui::TouchEventType type) {
        // Other events are ignored, so the removal happens at the release and not at the press.
        if (type != eng::ui::TouchEventType::ENDED) return;
        ++ended;
        static_cast<Button*>(sender)->removeFromParent();
    });
    Finger f;
    f.down(200, 100);
    f.up(200, 100);
    frame();
    EXPECT_EQ(ended, 1);
    f.down(200, 100);
    f.up(200, 100);
    EXPECT_EQ(ended, 1);
}

TEST_F(ButtonTest, ShineSweepsAcrossAndRepeats) {
    Button* b = button();
    eng::ClippingNode* clip = b->addShine();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->getTag(), 233);
    EXPECT_EQ(clip->getLocalZOrder(), 200);
    EXPECT_FLOAT_EQ(clip->getAlphaThreshold(), 0.8f);
    // The centre of the 100 × 40 button; the stencil has the same size, so the shine shows only
    // over the button's image.
    EXPECT_EQ(clip->getPosition(), eng::Vec2(50, 20));
    ASSERT_NE(clip->getStencil(), nullptr);
    EXPECT_EQ(clip->getStencil()->getContentSize(), eng::Size(100, 40));
    ASSERT_EQ(clip->getChildrenCount(), 1u);
    eng::Node* shine = clip->getChildren()[0];
    EXPECT_EQ(b->addShine(), clip);  // once only
    EXPECT_EQ(clip->getChildrenCount(), 1u);

    const float start = shine->getPositionX();
    // The sweep covers 250 units, 2.5 times the width of 100, in 0.2 s, so half the time gives
    // 125. The tolerance of 5 is less than one frame's travel of about 21.
    frames(6);  // 0.1 s: halfway through the sweep
    EXPECT_NEAR(shine->getPositionX(), start - 125.0f, 5.0f);
    frames(7);  // the sweep is over: 2.5 widths to the left, waiting
    // Thirteen frames are one more than the sweep needs; the sprite is at rest, so the tolerance
    // can be tight.
    EXPECT_NEAR(shine->getPositionX(), start - 250.0f, 0.01f);
    // The wait is 0.5 … 0.9 s; after it the sprite is back at the start.
    EXPECT_TRUE(runUntil([&] { return std::fabs(shine->getPositionX() - start) < 60.0f; }, 1.0f));
    // Actions still running after the return to the start show that the sweep repeats.
    EXPECT_GT(shine->getNumberOfRunningActions(), 0u);

    auto* noImage = Button::create();
    scene->addChild(noImage);
    // Without a normal image there is nothing to shape the shine, so none is made.
    EXPECT_EQ(noImage->addShine(), nullptr);
}

// Touch turned off while held: the listener goes, so the button must leave its pressed look
// at once rather than keep it with no release ever coming.
TEST_F(ButtonTest, TurningTouchOffDuringTheTouchLeavesThePressedLook) {
    Button* b = button();
    Finger f;
    f.down(200, 100);
    ASSERT_TRUE(b->getRendererClicked()->isVisible());
    // No frame runs before the checks, so the look has to change within this call.
    b->setTouchEnabled(false);
    EXPECT_FALSE(b->isHighlighted());
    EXPECT_FALSE(b->getRendererClicked()->isVisible());
    EXPECT_TRUE(b->getRendererNormal()->isVisible());
    // Only finishes the finger's touch; nothing is expected of the button any more.
    f.up(200, 100);
}
