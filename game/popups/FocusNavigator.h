// FocusNavigator: every screen without touch. The desktop host hands it the navigation keys and
// pad buttons first; on a menu screen (anything but a run or race in play) arrows / d-pad move a
// visible focus between the screen's buttons and sliders, Enter / Space / pad A press the focused
// button (a tap at its centre), Left / Right move a focused slider by a tenth, pad B is back. The
// controls are those the player could touch now: visible (with all their parents), enabled,
// touch on, centre on screen, and inside the topmost popup when one is open. A scene may take
// keys itself first (FocusScreen: the garage's car list).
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
class Widget;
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
        eng::ui::Widget* widget;  // a button or a slider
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

    // The buttons and sliders a player could touch now on the running scene.
    static std::vector<ButtonInfo> tappableButtons();
    static std::vector<ButtonInfo> tappableButtons(eng::Node* root);
    // [{"name", "x", "y", "w", "h"}, ...] of tappableButtons, centres and sizes in design points.
    static ReportObject report();

    eng::ui::Widget* getFocused() const { return focused_.get(); }
    bool isShown() const { return shown_; }
    // A scene that takes focus keys: hides an old focus and listens for the first touch.
    void sceneEntered(LHScene* scene);
    void hide();

private:
    FocusNavigator() = default;
    void show(eng::ui::Widget* widget);
    // Registers the first-touch watch unless it is registered already.
    void watchTouches();
    // A tap at the widget's point (ratio of its size).
    void tapAt(eng::ui::Widget* widget, const eng::Vec2& ratio);

    eng::RefPtr<eng::ui::Widget> focused_;
    eng::RefPtr<eng::EventListenerTouchOneByOne> touchWatch_;
    eng::RefPtr<eng::DrawNode> marker_;
    bool shown_ = false;
    bool pressing_ = false;
};
