// TransitionOverlay: the full-screen cover every change between the garage, a run and a race
// goes through. show() fades a backdrop with the logo, the title, the hashtag and a random
// tip in over the scene being left and calls done 1.8 s later; showArrival() rebuilds the
// cover's end state in the scene arrived at and dissolves it.
#pragma once

#include <functional>

#include "engine/base/Geometry.h"

class LHScene;
namespace eng {
class Sprite;
}

class TransitionOverlay {
public:
    static constexpr float kFadeIn = 0.5f;
    static constexpr float kHold = 1.3f;
    static constexpr int kTipCount = 15;

    // host: the scene being left (the cover goes on its UI node at zOrder); size: the visible
    // size it kept when it loaded. Returns the backdrop.
    static eng::Sprite* show(LHScene* host, int zOrder, const eng::Size& size, std::function<void()> done);
    static eng::Sprite* showArrival(LHScene* host, const eng::Size& size);

    // Languages whose logo and title come in their own frames and slide in.
    static bool hasOwnTitle(int languageId);
};
