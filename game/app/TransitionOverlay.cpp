/*
 * Builds the cover as one tree: a backdrop on the host's UI node, with the logo, title and other
 * pieces as its children, placed in the backdrop's own coordinates. The class keeps no state
 * between calls; all timing lives in actions run on the sprites. show() leaves its backdrop on the
 * host after calling done, while showArrival() makes a fresh copy of the backdrop, logo and title
 * in the next scene and removes it after fading. The two functions repeat the same layout numbers,
 * so a change to the logo or title in one has to be made in the other as well.
 */
#include "game/app/TransitionOverlay.h"

#include <cstdio>

#include "engine/actions/Actions.h"
#include "engine/base/Random.h"
#include "engine/nodes/Label.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "game/app/SonoAudioEngine.h"
#include "game/garage/DataShared.h"
#include "game/garage/PlayerProgress.h"
#include "game/levels/LHScene.h"

namespace {

// The pattern must hold exactly one int conversion. Results longer than 63 characters are cut, not
// overrun.
std::string numbered(const char* pattern, int n) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, n);
    return text;
}

// A frame the sheets lack must not end the overlay: an empty sprite keeps its place.
eng::Sprite* frameSprite(const std::string& frame) {
    eng::Sprite* sprite = eng::Sprite::createWithSpriteFrameName(frame);
    return sprite ? sprite : eng::Sprite::create();
}

// The half-second delay equals kFadeIn, so a piece starts to appear when the backdrop has become
// opaque. It is a separate literal: a change to kFadeIn does not move it.
void fadeIn(eng::Node* node, float seconds) {
    node->setOpacity(0);
    node->runAction(eng::Sequence::create(eng::DelayTime::create(0.5f), eng::FadeTo::create(seconds, 255)));
}

}  // namespace

bool TransitionOverlay::hasOwnTitle(int n) {
    return n == 5 || (n >= 8 && n <= 13);
}

// An empty done is allowed. Frame names depend on the language, read once here.
eng::Sprite* TransitionOverlay::show(LHScene* host, int zOrder, const eng::Size& size, std::function<void()> done) {
    const float W = size.width, H = size.height;
    DataShared* shared = DataShared::getInstance();
    const int language = shared->languageId;

    eng::Sprite* backdrop = frameSprite("MPBG2");
    backdrop->setPosition(W * 0.5f, H * 0.5f);
    backdrop->setOpacity(0);
    host->getUINode()->addChild(backdrop, zOrder);
    // done hangs on this sequence: 0.5 s of fading plus 1.3 s of hold, then the call.
    backdrop->runAction(eng::Sequence::create(eng::FadeTo::create(kFadeIn, 255), eng::DelayTime::create(kHold),
                                              eng::CallFunc::create([done] {
                                                  if (done) done();
                                              })));
    const eng::Size back = backdrop->getContentSize();

    eng::Sprite* logo = frameSprite("LogoN-1");
    logo->setPosition(back.width * 0.5f, back.height * 0.5f);
    backdrop->addChild(logo);
    fadeIn(logo, 0.5f);

    eng::Sprite* title = frameSprite("Nitro1");
    // A third of the logo's height below the centre of the backdrop.
    title->setPosition(back.width * 0.5f, back.height * 0.5f - logo->getContentSize().height / 3.0f);
    backdrop->addChild(title);
    if (hasOwnTitle(language)) {
        logo->setSpriteFrame(numbered("LogoN-1-%i", language));
        title->setSpriteFrame(numbered("LogoN-2-%i", language));
        // The zero-length move sets the start point, W/3 left and W/10 down, and the slide then
        // goes W/2.5 right. With W = 1500 the title starts 500 left, ends 100 right of where it
        // was placed and rests 150 lower. The slide starts at 0.4 s, just before fadeIn makes the
        // title visible from 0.5 s.
        title->runAction(eng::Sequence::create(eng::MoveBy::create(0.0f, eng::Vec2(-W / 3.0f, -W / 10.0f)),
                                               eng::DelayTime::create(0.4f),
                                               eng::EaseSineOut::create(eng::MoveBy::create(0.4f, eng::Vec2(W / 2.5f, 0.0f)))));
    } else {
        // Missing frames are skipped, so the animation may be shorter. With all 17 it runs 0.68 s
        // after the 0.5 s delay and ends at 1.18 s, before done is called. Its last frame,
        // Nitro17, is the one showArrival() starts from.
        std::vector<eng::SpriteFrame*> frames;
        for (int i = 1; i <= 17; ++i)
            if (eng::SpriteFrame* f = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(numbered("Nitro%i", i)))
                frames.push_back(f);
        if (!frames.empty())
            title->runAction(eng::Sequence::create(eng::DelayTime::create(0.5f),
                                                   eng::Animate::create(eng::Animation::createWithSpriteFrames(frames, 0.04f))));
    }
    fadeIn(title, 0.1f);

    SonoAudioEngine::getInstance()->playEffect("sounds/Loading1.caf", false, 1.0f);

    eng::Sprite* hashtag = frameSprite("hashtagName");
    const eng::Size tag = hashtag->getContentSize();
    // The backdrop is centred on the screen, so back/2 - W/2 is the visible left edge in its
    // coordinates. With a backdrop 2000 wide and W = 1500 that edge is at 250; a tag 300 wide is
    // placed at 450.
    hashtag->setPosition(back.width * 0.5f - W * 0.5f + tag.width / 1.5f, back.height * 0.5f - H * 0.5f + tag.height / 1.3f);
    backdrop->addChild(hashtag);
    fadeIn(hashtag, 0.1f);

    eng::Sprite* panel = frameSprite("new-gui-export-6_0005_Layer-59");
    panel->setPosition(back.width * 0.5f, back.height * 0.25f);
    backdrop->addChild(panel);
    fadeIn(panel, 0.1f);
    const eng::Size p = panel->getContentSize();

    const int tip = eng::random(1, kTipCount);
    PlayerProgress::setTipShown(tip);
    eng::Label* text = eng::Label::createWithTTF(shared->getTextName(numbered("Tip%i", tip)), shared->fontFile, p.width / 14.0f,
                                                 eng::Size(p.width / 1.1f, p.height / 1.1f), eng::TextHAlignment::CENTER,
                                                 eng::TextVAlignment::CENTER);
    // Without a label the panel stays up with no text.
    if (text) {
        // fontFlag raises the text and tightens its lines: in a panel 170 high it sits at 100
        // instead of 85.
        text->setPosition(p.width * 0.5f, shared->fontFlag ? p.height / 1.7f : p.height * 0.5f);
        text->setLineSpacing(shared->fontFlag ? -10.0f : 0.0f);
        text->setTextColor(eng::Color4B(255, 255, 255, 255));
        text->enableOutline(eng::Color4B(0, 0, 0, 255), 3);
        panel->addChild(text);
        fadeIn(text, 0.1f);
    }
    // Just these two tips have a picture, placed left of the panel by its negative x.
    if (tip == 1 || tip == 2) {
        eng::Sprite* picture = frameSprite(numbered("Tip%i-1", tip));
        picture->setPosition(-picture->getContentSize().height / 1.8f, p.height * 0.5f);
        panel->addChild(picture);
        std::vector<eng::SpriteFrame*> frames;
        // The tip number goes into the pattern first and the frame number second: tip 2 makes
        // "Tip2-%i", then "Tip2-1" and "Tip2-2".
        for (int i = 1; i <= 2; ++i)
            if (eng::SpriteFrame* f = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(numbered(("Tip" + std::to_string(tip) + "-%i").c_str(), i)))
                frames.push_back(f);
        // Both frames are needed to alternate; otherwise the picture stays still.
        if (frames.size() == 2)
            picture->runAction(eng::RepeatForever::create(eng::Animate::create(eng::Animation::createWithSpriteFrames(frames, 0.3f))));
        fadeIn(picture, 0.1f);
    }
    return backdrop;
}

// Starts without the opacity reset and delays of show(), since the cover is meant to be already
// up. The hashtag and the tip panel are not rebuilt.
eng::Sprite* TransitionOverlay::showArrival(LHScene* host, const eng::Size& size) {
    const float W = size.width, H = size.height;
    const int language = DataShared::getInstance()->languageId;
    eng::Sprite* backdrop = frameSprite("MPBG2");
    backdrop->setPosition(W * 0.5f, H * 0.5f);
    host->getUINode()->addChild(backdrop, 1000);
    // The children leave with the backdrop after 0.2 s, so do not hold on to the returned pointer
    // beyond that.
    backdrop->runAction(eng::Sequence::create(eng::FadeTo::create(0.2f, 0), eng::RemoveSelf::create()));
    const eng::Size back = backdrop->getContentSize();
    eng::Sprite* logo = frameSprite(hasOwnTitle(language) ? numbered("LogoN-1-%i", language) : "LogoN-1");
    logo->setPosition(back.width * 0.5f, back.height * 0.5f);
    backdrop->addChild(logo);
    logo->runAction(eng::FadeTo::create(0.2f, 0));
    eng::Sprite* title = frameSprite(hasOwnTitle(language) ? numbered("LogoN-2-%i", language) : "Nitro17");
    eng::Vec2 at(back.width * 0.5f, back.height * 0.5f - logo->getContentSize().height / 3.0f);
    // The sum of both moves in show(), so the title appears where its slide ended.
    if (hasOwnTitle(language)) at += eng::Vec2(-W / 3.0f + W / 2.5f, -W / 10.0f);
    title->setPosition(at);
    backdrop->addChild(title);
    title->runAction(eng::FadeTo::create(0.2f, 0));
    return backdrop;
}
