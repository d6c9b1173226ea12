// FocusNavigator: every screen without touch. The desktop host hands it the navigation keys and
// pad buttons first; on a menu screen (anything but a run or race in play) arrows / d-pad move a
// visible focus between the screen's buttons, Enter / Space / pad A press the focused one (a tap
// at its centre), pad B is back. The buttons are those the player could tap now: visible (with
// all their parents), enabled, touch on, centre on screen, and inside the topmost popup when
// one is open. A scene may take keys itself first (FocusScreen: the garage's car list).
// The first real touch hides the focus.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

class LHScene;
class ReportObject;
namespace eng {
class DrawNode;
class EventListenerTouchOneByOne;
class Node;
namespace ui {
class Button;
}
}  // namespace eng

class FocusNavigator {
public:
    enum class Nav { Left, Right, Up, Down, Press, Back, PreviousItem, NextItem };

    // A screen that handles some navigation itself; true when it did.
    class FocusScreen {
    public:
        virtual ~FocusScreen() = default;
        virtual bool onFocusKey(Nav nav) = 0;
    };

    struct ButtonInfo {
        eng::ui::Button* button;
        std::string name;
        eng::Vec2 centre;  // design points
        eng::Size size;
    };

    static FocusNavigator* getInstance();

    // The navigation a host key or pad button name means ("left", "return", "pad:dpup" ...).
    static bool navForKey(const std::string& key, Nav& out);
    static bool navForButton(const std::string& button, Nav& out);
    // Host entry: true when the event was used (it must not become a driving touch).
    bool consumeKey(const std::string& key, bool down);
    bool consumeButton(const std::string& button, bool down);
    // True while the running scene is a menu screen (not a run or race without a popup).
    bool wantsKeys() const;
    void navigate(Nav nav);

    // The buttons a player could tap now on the running scene.
    static std::vector<ButtonInfo> tappableButtons();
    static std::vector<ButtonInfo> tappableButtons(eng::Node* root);
    // {"<name>": {"x", "y", "w", "h"}, ...} of tappableButtons (a repeated name gets "#2" ...).
    static ReportObject report();

    eng::ui::Button* getFocused() const { return focused_.get(); }
    bool isShown() const { return shown_; }
    // A scene that takes focus keys: hides an old focus and listens for the first touch.
    void sceneEntered(LHScene* scene);
    void hide();

private:
    FocusNavigator() = default;
    void show(eng::ui::Button* button);
    void press(eng::ui::Button* button);

    eng::RefPtr<eng::ui::Button> focused_;
    eng::RefPtr<eng::DrawNode> marker_;
    bool shown_ = false;
    bool pressing_ = false;
};
