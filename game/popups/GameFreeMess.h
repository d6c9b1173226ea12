// GameFreeMess: the free reward popup for the few (car, skin) pairs earned by 40 rewarded
// videos or 5 shares. Shows the mission with its progress and a button for the next video or
// share; the report that reaches the target owns and selects the pair, and the garage moves
// on into a run with it.
#pragma once

#include "game/app/iosFunctions.h"
#include "game/popups/PopupBase.h"

class GameFreeMess : public PopupBase, public iosEveryPlay, public iosCallback {
public:
    static constexpr int kShareTarget = 5;
    static constexpr int kVideoTarget = 40;

    // Null for a pair that has no free reward or a missing layout.
    static GameFreeMess* open(LHScene* host, int car, int skin);

    void buttonUI();
    void didFinshUploadinVideo(int result) override;
    void didFinshWatchingVideo(int watched) override;

    bool isSharePair() const { return share_; }
    eng::Label* getMissionLabel() const { return missionLabel_; }
    eng::ui::Button* getMissionButton() const { return button_; }

private:
    GameFreeMess() = default;
    bool init(LHScene* host, int car, int skin);
    void showProgress(int count, bool ownKey);
    void advance();
    void unlock();

    int car_ = 0;
    int skin_ = 0;
    bool share_ = false;
    eng::Label* missionLabel_ = nullptr;
    eng::ui::Button* button_ = nullptr;
};
