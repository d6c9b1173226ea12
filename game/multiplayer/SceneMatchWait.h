// SceneMatchWait: the waiting screen of a quick-match search with the saved loadout (the way
// --start race goes into a race): the race's title, a turning wheel and a searching text while
// the bridge looks for an opponent, then the race once the match begins. The garage button
// and the back key give the search up and go to the garage.
#pragma once

#include <string>

#include "game/levels/LHScene.h"
#include "game/multiplayer/GCCallBack.h"

namespace eng {
namespace ui {
class Button;
}
}  // namespace eng

class SceneMatchWait : public LHScene, public GCCallBack {
public:
    static constexpr const char* kLevelFile = "res/SceneMatchWait.lhplist";

    static SceneMatchWait* createScene();
    ~SceneMatchWait() override;
    bool initWithContentOfFile(const std::string& path) override;
    void onEnter() override;
    void onKeyReleased(int keyCode) override;
    const char* getNodeTypeName() const override { return "SceneMatchWait"; }

    void matchStarted() override;
    void matchEnded() override {}
    void matchCancelled() override {}

    // Gives the search up and fades to the garage; once the race is on its way, nothing.
    void cancelSearch();
    eng::ui::Button* getBackButton() const { return backButton_; }
    bool isLeaving() const { return leaving_; }

private:
    SceneMatchWait() = default;
    void writeTexts();

    eng::ui::Button* backButton_ = nullptr;
    bool started_ = false;
    bool leaving_ = false;
};
