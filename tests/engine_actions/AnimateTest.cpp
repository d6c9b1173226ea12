// Frame animation: which frame shows when, loops, restoring, and the cache.
#include "ActionTestSupport.h"

#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteFrame.h"
#include "engine/sprites/Texture2D.h"

using namespace eng;

// Drives frame animations and flips on sprites, and tells which frame is shown by comparing frame
// pointers, not pixels. Setup cuts four small frames and a larger original from one texture. A
// sprite starts on the original, an animation is wrapped in an action and stepped by hand, and
// shown() turns the current frame back into an index, so a test must use these same frame objects.
// The cache test works on a process-wide instance and destroys it at its end.
class AnimateTest : public ActionTest {
protected:
    void SetUp() override {
        const uint8_t pixels[4 * 4 * 4] = {};
        texture_ = new Texture2D();
        // A fatal failure in SetUp skips the test body but not TearDown, so the texture is still
        // released.
        ASSERT_TRUE(texture_->initWithData(pixels, 4, 4, false, 1.0f));
        for (int i = 0; i < 4; ++i) {
            frames_.push_back(SpriteFrame::createWithTexture(texture_, Rect(static_cast<float>(i), 0, 1, 1)));
        }
        original_ = SpriteFrame::createWithTexture(texture_, Rect(0, 1, 2, 2));
    }
    void TearDown() override {
        // The base stops the actions, releases the sprites and drains the pool first; the fixture
        // keeps its own texture reference until that is done.
        ActionTest::TearDown();
        texture_->release();
    }

    Sprite* makeSprite() {
        Sprite* s = make<Sprite>();
        s->setSpriteFrame(original_);
        return s;
    }

    // Index in frames_ of the sprite's frame; -1 for the original, -2 for anything else.
    int shown(Sprite* s) {
        SpriteFrame* f = s->getSpriteFrame();
        if (f == original_) return -1;
        for (size_t i = 0; i < frames_.size(); ++i) {
            if (frames_[i] == f) return static_cast<int>(i);
        }
        return -2;
    }

    Texture2D* texture_ = nullptr;
    std::vector<SpriteFrame*> frames_;
    SpriteFrame* original_ = nullptr;
};

TEST_F(AnimateTest, FramesFollowTheirDelayUnits) {
    // Units 1, 2, 1: frame 0 from 0 s, frame 1 from 0.1 s, frame 2 from 0.3 s; 0.4 s a loop.
    std::vector<AnimationFrame*> list = {AnimationFrame::create(frames_[0], 1), AnimationFrame::create(frames_[1], 2),
                                         AnimationFrame::create(frames_[2], 1)};
    Animation* animation = Animation::create(list, 0.1f, 2);
    EXPECT_FLOAT_EQ(animation->getTotalDelayUnits(), 4.0f);
    EXPECT_FLOAT_EQ(animation->getDuration(), 0.4f);
    Sprite* s = makeSprite();
    auto* animate = Animate::create(animation);
    // Loops count towards the action's length: 2 × 0.4 s.
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.8f);
    s->runAction(animate);
    struct Expect {
        float at;
        int frame;
    };
    float now = 0.0f;
    for (Expect e : {Expect{0.05f, 0}, Expect{0.15f, 1}, Expect{0.25f, 1}, Expect{0.35f, 2}, Expect{0.45f, 0},
                     Expect{0.55f, 1}, Expect{0.75f, 2}}) {
        // The listed times are absolute, while the manager takes increments. They lie inside
        // frames, away from boundaries where rounding could pick either neighbour: 0.45 s is 0.05
        // s into the second loop, so frame 0 shows again.
        step(e.at - now);
        now = e.at;
        EXPECT_EQ(shown(s), e.frame) << "at " << e.at;
    }
    step(1.0f);
    EXPECT_EQ(shown(s), 2);  // stays on the last frame
}

TEST_F(AnimateTest, RestoreOriginalFrameWhenStopped) {
    Animation* animation = Animation::createWithSpriteFrames({frames_[0], frames_[1]}, 0.1f);
    animation->setRestoreOriginalFrame(true);
    Sprite* s = makeSprite();
    s->runAction(Animate::create(animation));
    step(0.15f);
    EXPECT_EQ(shown(s), 1);
    // The run ends at 0.2 s and puts back the frame the sprite had before it.
    step(1.0f);
    EXPECT_EQ(shown(s), -1);

    // Stopped early, too.
    auto* again = Animate::create(animation);
    s->runAction(again);
    step(0.05f);
    EXPECT_EQ(shown(s), 0);
    s->stopAction(again);
    EXPECT_EQ(shown(s), -1);
}

TEST_F(AnimateTest, RepeatForeverCyclesAndReverseRunsBackwards) {
    Animation* animation = Animation::createWithSpriteFrames({frames_[0], frames_[1], frames_[2], frames_[3]}, 0.3f);
    Sprite* s = makeSprite();
    s->runAction(RepeatForever::create(Animate::create(animation)));
    Sprite* r = makeSprite();
    r->runAction(Animate::create(animation)->reverse());
    std::vector<int> seen, reversed;
    // The reversed run shows frame 3 only before the first boundary, so its first sample is
    // already 2. It runs once and stays on 0 after 1.2 s, while the repeated run wraps from 3 to 0
    // on the fourth step.
    for (int i = 0; i < 6; ++i) {
        step(0.3f);
        seen.push_back(shown(s));
        reversed.push_back(shown(r));
    }
    // Each step of 0.3 s lands on a frame boundary: the next frame shows.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 0, 1, 2}));
    EXPECT_EQ(reversed, (std::vector<int>{2, 1, 0, 0, 0, 0}));
}

TEST_F(AnimateTest, FramesAddedToTheAnimationAfterCreateAreSafe) {
    // The animation is shared (the cache hands it out); it may gain frames after an
    // Animate was made from it. The Animate's frame table must not be read past its end.
    Animation* animation = Animation::createWithSpriteFrames({frames_[0]}, 0.1f);
    Sprite* s = makeSprite();
    auto* animate = Animate::create(animation);
    animation->addSpriteFrame(frames_[1]);
    animation->addSpriteFrame(frames_[2]);
    s->runAction(animate);
    // The run keeps its 0.1 s; the three frames share it.
    step(0.02f);
    EXPECT_EQ(shown(s), 0);
    // Now at 0.05 s in all; each frame gets 0.1 / 3 = 0.033 s, so this is the second one.
    step(0.03f);
    EXPECT_EQ(shown(s), 1);
    step(1.0f);
    EXPECT_EQ(shown(s), 2);
}

TEST_F(AnimateTest, NonSpriteTargetIsLeftAlone) {
    Node* n = make();
    n->runAction(Animate::create(Animation::createWithSpriteFrames({frames_[0]}, 0.1f)));
    n->runAction(FlipX::create(true));
    step(1.0f);
    // Both actions must still finish on a plain node, or they would stay on the manager.
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(AnimateTest, FlipActionsFlipSprites) {
    Sprite* s = makeSprite();
    // Instants take no time, so all three run in one step. The reverse of FlipY true sets false,
    // which undoes the second and leaves X flipped.
    s->runAction(Sequence::create(FlipX::create(true), FlipY::create(true), FlipY::create(true)->reverse()));
    step(0.1f);
    EXPECT_TRUE(s->isFlippedX());
    EXPECT_FALSE(s->isFlippedY());
}

TEST_F(AnimateTest, CacheAddsGetsReplacesAndRemovesByName) {
    AnimationCache* cache = AnimationCache::getInstance();
    EXPECT_EQ(cache, AnimationCache::getInstance());
    Animation* a = Animation::createWithSpriteFrames({frames_[0]}, 0.1f);
    Animation* b = Animation::createWithSpriteFrames({frames_[1]}, 0.1f);
    cache->addAnimation(a, "Nitro");
    EXPECT_EQ(cache->getAnimation("Nitro"), a);
    EXPECT_EQ(cache->getAnimation("nitro"), nullptr);
    cache->addAnimation(b, "Nitro");
    EXPECT_EQ(cache->getAnimation("Nitro"), b);
    // Draining the pool drops the creation references, so the count of b shows what the cache
    // alone holds. From here a, already replaced, must not be dereferenced.
    AutoreleasePool::getInstance().clear();
    EXPECT_EQ(b->getReferenceCount(), 1u);  // the cache's
    EXPECT_EQ(b->getFrames().size(), 1u);
    cache->removeAnimation("Nitro");
    EXPECT_EQ(cache->getAnimation("Nitro"), nullptr);
    cache->removeAnimation("Nitro");
    cache->addAnimation(nullptr, "x");
    EXPECT_EQ(cache->getAnimation("x"), nullptr);
    AnimationCache::destroyInstance();
}
