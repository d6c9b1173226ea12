// The shared popup behaviour, on a bare popup over the rating layout.
#include "tests/popups/PopupTestSupport.h"

#include "engine/scene/LayerColor.h"
#include "game/levels/LHAsset.h"
#include "game/popups/PopupBase.h"

namespace {

// Adds just one button and a press counter to the base, so a test can tell whether a tap got
// through to a handler.
class BarePopup : public PopupBase {
public:
    // The returned popup is autoreleased. Tests that look at it after it has closed hold it in a
    // RefPtr, because closing can drop the last other reference.
    static BarePopup* open(LHScene* host, bool closeOnOutside = true) {
        auto* popup = new BarePopup();
        Look look{"MessageF", "MessageF.lhasset"};
        look.closeOnOutsideTouch = closeOnOutside;
        if (!popup->initPopup(host, look)) {
            // The half-made popup is deleted outright, which relies on a failed initPopup leaving
            // no pointer to it behind.
            delete popup;
            return nullptr;
        }
        // The handler captures the raw pointer, so the button does not keep its own popup alive.
        popup->yes = popup->bindButton(popup->getBanner(), "Yes", [popup](eng::ui::Button*) { ++popup->presses; });
        popup->autorelease();
        return popup;
    }
    eng::ui::Button* yes = nullptr;
    int presses = 0;
};

class PopupBaseTest : public PopupTest {};

TEST_F(PopupBaseTest, OpensOverTheHostAndSlidesTheBannerIn) {
    LHScene* scene = host();
    eng::Node* ui = scene->getUINode();
    // The host's UI node may already have children, so the test compares with this count. The two
    // added nodes are the asset and the dim layer.
    const size_t before = ui->getChildrenCount();
    BarePopup* popup = BarePopup::open(scene);
    ASSERT_TRUE(popup);
    EXPECT_TRUE(scene->getisCovered());
    EXPECT_EQ(ui->getChildrenCount(), before + 2);
    EXPECT_EQ(popup->getPopupAsset()->getParent(), ui);
    EXPECT_EQ(popup->getPopupAsset()->getLocalZOrder(), PopupBase::kAssetZOrder);
    EXPECT_EQ(popup->getDimLayer()->getLocalZOrder(), PopupBase::kDimZOrder);
    EXPECT_EQ(popup->getDimLayer()->getOpacity(), 178);
    // Right after opening the banner is still off screen, one and a half widths to the right: 1125
    // for a width of 750.
    EXPECT_FLOAT_EQ(popup->getBanner()->getPosition().x, 1.5f * popup->getWinSize().width);
    // 40 frames are about 0.67 s, enough for the slide to end at x = 0 and the dim layer to go
    // from 178 to 150. The tap below needs the banner at rest on screen.
    frames(40);
    EXPECT_NEAR(popup->getBanner()->getPosition().x, 0.0f, 0.01f);
    EXPECT_EQ(popup->getDimLayer()->getOpacity(), 150);
    ASSERT_TRUE(popup->yes);
    tap(popup->yes);
    EXPECT_EQ(popup->presses, 1);
}

TEST_F(PopupBaseTest, ClosingPathsRemoveEverythingOnceAndUncoverTheHost) {
    enum class How { OutsideTap, BackKey, BackKeyTwice };
    // Each pass makes a new host, so nothing from the pass before can count. The trace prints the
    // enumerator's number: 0 for the outside tap, 1 for one back key, 2 for two.
    for (How how : {How::OutsideTap, How::BackKey, How::BackKeyTwice}) {
        SCOPED_TRACE(static_cast<int>(how));
        LHScene* scene = host();
        const size_t before = scene->getUINode()->getChildrenCount();
        // Holding a reference lets the test question the popup after it has left the scene.
        eng::RefPtr<BarePopup> popup = BarePopup::open(scene);
        ASSERT_TRUE(popup);
        frames(40);
        if (how == How::OutsideTap) {
            // The point lies in the corner of the screen, outside the banner. No frame runs before
            // the busy check, so the touch itself must start the closing.
            tapAt(eng::Vec2(2, 2));
        } else {
            key(eng::EventKeyboard::KeyCode::Escape);
            // Ten frames, about 0.17 s, leave the closing still under way, so the second key press
            // arrives in the middle of it and must not start another.
            frames(10);
            if (how == How::BackKeyTwice) key(eng::EventKeyboard::KeyCode::Escape);
        }
        EXPECT_TRUE(popup->isBusy());
        tap(popup->yes);  // the guard refuses while closing
        EXPECT_EQ(popup->presses, 0);
        frames(40);
        EXPECT_TRUE(popup->isClosed());
        EXPECT_FALSE(scene->getisCovered());
        // Returning to the exact starting count shows that the asset and the dim layer are both
        // gone and that nothing else was removed.
        EXPECT_EQ(scene->getUINode()->getChildrenCount(), before);
        EXPECT_EQ(PopupBase::topPopupOn(scene), nullptr);
    }
}

TEST_F(PopupBaseTest, HomeKeyAndTapsInsideTheBannerKeepItOpen) {
    LHScene* scene = host();
    eng::RefPtr<BarePopup> popup = BarePopup::open(scene);
    ASSERT_TRUE(popup);
    frames(40);
    key(eng::EventKeyboard::KeyCode::Home);
    eng::Node* banner = popup->getBanner();
    const eng::Rect box = banner->getBoundingBox();
    // The bounding box is in the coordinates of the banner's parent, so the asset does the
    // conversion to world space. Three units in from the corner is just inside the edge.
    tapAt(popup->getPopupAsset()->convertToWorldSpace(eng::Vec2(box.getMinX() + 3, box.getMinY() + 3)));
    frames(40);
    EXPECT_FALSE(popup->isBusy());
    EXPECT_TRUE(scene->getisCovered());
}

TEST_F(PopupBaseTest, ShopStyleOutsideTapDoesNothing) {
    LHScene* scene = host();
    eng::RefPtr<BarePopup> popup = BarePopup::open(scene, false);
    ASSERT_TRUE(popup);
    frames(40);
    // The same point closes the popup in the test of the closing paths, so the flag passed to
    // open() makes the difference.
    tapAt(eng::Vec2(2, 2));
    frames(40);
    EXPECT_FALSE(popup->isClosed());
}

TEST_F(PopupBaseTest, HostStaysCoveredUntilTheLastPopupCloses) {
    LHScene* scene = host();
    eng::RefPtr<BarePopup> under = BarePopup::open(scene);
    eng::RefPtr<BarePopup> over = BarePopup::open(scene);
    ASSERT_TRUE(under && over);
    EXPECT_EQ(PopupBase::topPopupOn(scene), over.get());
    frames(40);
    // The upper popup goes first while the lower one is still open, so clearing the covered flag
    // on every close would fail the check below.
    over->closeLayer();
    frames(40);
    EXPECT_TRUE(over->isClosed());
    EXPECT_TRUE(scene->getisCovered());
    EXPECT_EQ(PopupBase::topPopupOn(scene), under.get());
    under->closeLayer();
    frames(40);
    EXPECT_FALSE(scene->getisCovered());
}

TEST_F(PopupBaseTest, PopupGoesWithAHostReplacedWhileItIsOpen) {
    LHScene* scene = host();
    ASSERT_TRUE(BarePopup::open(scene));
    // Five frames are far fewer than the 40 other tests allow for the slide, so the host goes away
    // early in the popup's life.
    frames(5);
    // The fixture's own reference must go first, or it would keep the scene and its popup alive
    // through the reset. The pool is cleared last because create() and open() autoreleased their
    // objects into it.
    host_.reset();
    eng::Director::getInstance()->reset();
    eng::AutoreleasePool::getInstance().clear();
    EXPECT_TRUE(PopupBase::openPopups().empty());
}

TEST_F(PopupBaseTest, MissingAssetLeavesNothingBehind) {
    LHScene* scene = host();
    const size_t before = scene->getUINode()->getChildrenCount();
    // Returns the result of initPopup itself, which BarePopup::open would turn into a null
    // pointer, and keeps the object so that it can be destroyed normally after the failure.
    class Broken : public PopupBase {
    public:
        bool open(LHScene* host) { return initPopup(host, Look{"Nope", "Nope.lhasset"}); }
    };
    eng::RefPtr<Broken> broken = new Broken();
    // Drops the reference that came with new, leaving the RefPtr as the only owner.
    broken->release();
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(broken->open(scene));
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(scene->getUINode()->getChildrenCount(), before);
    EXPECT_FALSE(scene->getisCovered());
}

}  // namespace
