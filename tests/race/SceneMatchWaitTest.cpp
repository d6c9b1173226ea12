// The race search's waiting screen on the game's data, with no opponent anywhere: it shows the
// race's title, the searching text and the garage button while the bridge searches, and the
// garage button and the back key both give the search up and lead to the garage, after which
// a match that begins late opens no race.
#include "../run_scene/SceneGameTestSupport.h"

#include "engine/nodes/Label.h"
#include "engine/ui/Button.h"
#include "game/garage/SceneCar.h"
#include "game/multiplayer/GCBridge.h"
#include "game/multiplayer/SceneMatchWait.h"
#include "game/popups/FocusNavigator.h"
#include "game/popups/PopupBase.h"
#include "game/run/SceneNodes.h"

namespace {

class SceneMatchWaitTest : public SceneGameTest {
protected:
    void TearDown() override {
        wait_.reset();
        GCBridge::getInstance()->setListener(nullptr);
        SceneGameTest::TearDown();
    }
    SceneMatchWait* startWaiting() {
        wait_ = SceneMatchWait::createScene();
        EXPECT_TRUE(wait_);
        if (!wait_) return nullptr;
        eng::Director::getInstance()->runWithScene(wait_.get());
        frames(1);
        return wait_.get();
    }
    // The text of the first label under the sized level node `name` of the UI.
    std::string textIn(const char* name) {
        eng::Node* place = SceneNodes::childNamed(wait_->getUINode(), name);
        if (!place) return "";
        for (eng::Node* child : place->getChildren())
            if (auto* label = dynamic_cast<eng::Label*>(child)) return label->getString();
        return "";
    }
    eng::RefPtr<SceneMatchWait> wait_;
};

TEST_F(SceneMatchWaitTest, ShowsTheSearchWhileTheBridgeSearches) {
    SceneMatchWait* wait = startWaiting();
    ASSERT_TRUE(wait);
    frames(60);
    GCBridge* bridge = GCBridge::getInstance();
    EXPECT_EQ(bridge->getState(), GCBridge::State::Searching);
    EXPECT_EQ(bridge->getListener(), wait);
    EXPECT_EQ(textIn("Title"), PopupBase::text("mutliP"));
    EXPECT_EQ(textIn("Searching"), PopupBase::text("Searching"));
    ASSERT_TRUE(wait->getBackButton());
    const std::string buttons = FocusNavigator::report().toJson();
    EXPECT_NE(buttons.find("\"name\":\"Back\""), std::string::npos) << buttons;
    EXPECT_EQ(eng::Director::getInstance()->getRunningScene(), wait);
}

TEST_F(SceneMatchWaitTest, TheGarageButtonAndTheBackKeyGiveTheSearchUp) {
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "back key" : "garage button");
        SceneMatchWait* wait = startWaiting();
        ASSERT_TRUE(wait);
        frames(30);
        if (byKey) {
            backKey();
        } else {
            eng::ui::Button* back = wait->getBackButton();
            ASSERT_TRUE(back);
            const eng::Vec2 at = back->convertToWorldSpace(
                eng::Vec2(back->getContentSize().width / 2, back->getContentSize().height / 2));
            touch(eng::EventTouch::EventCode::Began, 1, at.x, at.y);
            touch(eng::EventTouch::EventCode::Ended, 1, at.x, at.y);
        }
        GCBridge* bridge = GCBridge::getInstance();
        EXPECT_TRUE(wait->isLeaving());
        EXPECT_EQ(bridge->getState(), GCBridge::State::Left);
        EXPECT_NE(bridge->getListener(), wait);
        // A second press, and a match that begins after all, change nothing.
        backKey();
        wait->matchStarted();
        frames(120);
        auto* running = eng::Director::getInstance()->getRunningScene();
        ASSERT_TRUE(running);
        EXPECT_EQ(running->getTag(), SceneCar::kSceneTag);
        EXPECT_TRUE(dynamic_cast<SceneCar*>(running));
        wait_.reset();
        SceneMatchWaitTest::TearDown();
        SetUp();
    }
}

}  // namespace
