// Sliders: values from touch positions, clamping at both ends, the value range mapped on the
// percent, the progress bar following the thumb, and events only for touch changes.
#include <gtest/gtest.h>

#include "engine/sprites/Sprite.h"
#include "engine/ui/Slider.h"
#include "tests/ui/UiTestSupport.h"

using eng::ui::Slider;
using eng::ui::TextureResType;

namespace {

class SliderTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        addFrame("bar", 200, 20);
        addFrame("progress", 200, 20);
        addFrame("thumb", 30, 30);
    }
    // A 200 × 20 bar centred at (300, 100): x 200 … 400.
    Slider* slider() {
        Slider* s = Slider::create("bar", "progress", "thumb", TextureResType::PLIST);
        s->setPosition(300, 100);
        scene->addChild(s);
        return s;
    }
};

}  // namespace

TEST_F(SliderTest, TouchPositionsSetTheValueAndClampAtTheEnds) {
    Slider* s = slider();
    s->setMinimumValue(0);
    s->setMaximumValue(100);
    std::vector<float> values;
    std::string kinds;
    s->addEventListener([&](eng::Ref* sender, Slider::EventType type) {
        const char letters[] = {'V', 'D', 'U', 'C'};
        kinds.push_back(letters[static_cast<int>(type)]);
        if (type == Slider::EventType::VALUE_CHANGED) values.push_back(static_cast<Slider*>(sender)->getValue());
    });
    Finger f;
    f.down(250, 100);  // a quarter along
    EXPECT_FLOAT_EQ(s->getValue(), 25.0f);
    EXPECT_EQ(s->getPercent(), 25);
    f.move(350, 130);  // off the bar vertically still follows x
    EXPECT_FLOAT_EQ(s->getValue(), 75.0f);
    f.move(900, 100);  // past the right end
    EXPECT_FLOAT_EQ(s->getValue(), 100.0f);
    f.move(950, 100);  // still clamped: no new event
    f.move(-50, 100);  // past the left end
    EXPECT_FLOAT_EQ(s->getValue(), 0.0f);
    f.up(-50, 100);
    EXPECT_EQ(values, (std::vector<float>{25.0f, 75.0f, 100.0f, 0.0f}));
    EXPECT_EQ(kinds, "DVVVVU");
    // The thumb sits at the value.
    EXPECT_FLOAT_EQ(s->getSlidBallRenderer()->getPositionX(), 0.0f);
}

TEST_F(SliderTest, ValuesInCodeMoveThumbAndProgressWithoutEvents) {
    Slider* s = slider();
    int events = 0;
    s->addEventListener([&](eng::Ref*, Slider::EventType) { ++events; });
    s->setMinimumValue(0);
    s->setMaximumValue(100);
    s->setValue(30.0f);  // a stored volume of 0.3
    EXPECT_FLOAT_EQ(s->getValue(), 30.0f);
    EXPECT_FLOAT_EQ(s->getSlidBallRenderer()->getPositionX(), 60.0f);
    EXPECT_TRUE(s->getProgressBarRenderer()->isVisible());
    EXPECT_FLOAT_EQ(s->getProgressBarRenderer()->getContentSize().width, 60.0f);
    s->setValue(250.0f);
    EXPECT_FLOAT_EQ(s->getValue(), 100.0f);
    s->setValue(-1.0f);
    EXPECT_FLOAT_EQ(s->getValue(), 0.0f);
    EXPECT_FALSE(s->getProgressBarRenderer()->isVisible());
    s->setPercent(140);
    EXPECT_EQ(s->getPercent(), 100);
    EXPECT_EQ(events, 0);

    // Another range maps linearly.
    s->setMinimumValue(-1.0f);
    s->setMaximumValue(1.0f);
    s->setValue(0.0f);
    EXPECT_EQ(s->getPercent(), 50);
}

TEST_F(SliderTest, ThumbScaledUpStillCatchesTouchesAtTheEnd) {
    Slider* s = slider();
    s->getSlidBallRenderer()->setScale(1.2f);
    s->setPercent(100);
    Finger f;
    f.down(412, 100);  // beyond the bar, on the thumb
    f.up(412, 100);
    EXPECT_EQ(s->getPercent(), 100);
    std::string missed;
    s->addEventListener([&](eng::Ref*, Slider::EventType) { missed.push_back('x'); });
    f.down(300, 200);  // far above
    EXPECT_EQ(missed, "");
}

TEST_F(SliderTest, DisabledSliderIgnoresTouches) {
    Slider* s = slider();
    s->setPercent(10);
    s->setEnabled(false);
    Finger f;
    f.down(390, 100);
    f.up(390, 100);
    EXPECT_EQ(s->getPercent(), 10);
    EXPECT_EQ(Slider::create("missing", "progress", "thumb", TextureResType::PLIST), nullptr);
}

// The slider's own events follow the base handler's; a touch listener that drops the slider
// in any phase must not leave them running on a freed slider.
TEST_F(SliderTest, RemovingTheSliderInsideItsTouchHandlerIsSafe) {
    for (auto phase : {eng::ui::TouchEventType::BEGAN, eng::ui::TouchEventType::MOVED,
                       eng::ui::TouchEventType::ENDED}) {
        SCOPED_TRACE(static_cast<int>(phase));
        Slider* s = slider();
        int removed = 0;
        s->addTouchEventListener([&removed, phase](eng::Ref* sender, eng::ui::TouchEventType type) {
            if (type != phase) return;
            ++removed;
            static_cast<Slider*>(sender)->removeFromParent();
        });
        eng::AutoreleasePool::getInstance().clear();  // the scene holds the only reference
        Finger f;
        f.down(250, 100);
        f.move(300, 100);
        f.up(300, 100);
        EXPECT_EQ(removed, 1);
    }
}
