/*
 * Lets keys and pad buttons work the menu screens by moving a highlighted focus and turning
 * presses into synthetic touches. Host input enters through consumeKey or consumeButton, which map
 * a name to a Nav, ask wantsKeys whether the running scene takes it, and call navigate when the
 * key goes down. For a move or a press, navigate gathers the tappable widgets afresh, looks up the
 * focused one among them, and then shows, taps or moves. The focus state is shared with a touch
 * listener that clears it on a real touch; pressing_ tells that listener which touches come from
 * tapAt.
 */
#include "game/popups/FocusNavigator.h"

#include <cmath>
#include <map>

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/EventTouch.h"
#include "engine/events/Touch.h"
#include "engine/nodes/DrawNode.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "game/app/LaunchReport.h"
#include "game/levels/LHAsset.h"
#include "game/levels/LHScene.h"
#include "game/popups/PopupBase.h"

namespace {

// Scenes with these two tags keep the keys for themselves unless they are covered or have a popup
// open; see wantsKeys.
constexpr int kRunTag = 21;
constexpr int kRaceTag = 673;
constexpr int kMarkerZOrder = 100000;
constexpr int kPressTouchId = 1999;

bool shownAll(const eng::Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

// Depth-first walk that appends to out. A hidden node ends its whole branch, so shownAll matters
// for the ancestors above the starting root, which this walk never visits.
void collect(eng::Node* node, const eng::Rect& screen, std::vector<FocusNavigator::ButtonInfo>& out) {
    if (!node || !node->isVisible()) return;
    eng::ui::Widget* widget = dynamic_cast<eng::ui::Button*>(node);
    if (!widget) widget = dynamic_cast<eng::ui::Slider*>(node);
    if (widget && widget->isEnabled() && widget->isTouchEnabled() && shownAll(widget)) {
        const eng::Size cs = widget->getContentSize();
        // Two opposite corners in world space give the centre and size with any parent scaling
        // applied; fabs keeps the size positive when a widget is mirrored.
        const eng::Vec2 a = widget->convertToWorldSpace(eng::Vec2(0, 0));
        const eng::Vec2 b = widget->convertToWorldSpace(eng::Vec2(cs.width, cs.height));
        const eng::Vec2 centre((a.x + b.x) / 2, (a.y + b.y) / 2);
        if (screen.containsPoint(centre))
            out.push_back({widget, widget->getName(), centre, eng::Size(std::fabs(b.x - a.x), std::fabs(b.y - a.y))});
    }
    for (eng::Node* child : node->getChildren()) collect(child, screen, out);
}

LHScene* runningLevelScene() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    return dynamic_cast<LHScene*>(scene);
}

}  // namespace

FocusNavigator* FocusNavigator::getInstance() {
    static FocusNavigator navigator;
    return &navigator;
}

// Leaves out untouched and returns false for an unknown name. No key maps to Back here, only the
// pad's b does.
bool FocusNavigator::navForKey(const std::string& key, Nav& out) {
    static const std::map<std::string, Nav> kKeys = {
        {"left", Nav::Left},   {"right", Nav::Right},   {"up", Nav::Up},
        {"down", Nav::Down},   {"return", Nav::Press},  {"keypad enter", Nav::Press},
        {"enter", Nav::Press}, {"space", Nav::Press},
    };
    auto it = kKeys.find(key);
    if (it == kKeys.end()) return false;
    out = it->second;
    return true;
}

bool FocusNavigator::navForButton(const std::string& button, Nav& out) {
    static const std::map<std::string, Nav> kButtons = {
        {"dpleft", Nav::Left}, {"dpright", Nav::Right}, {"dpup", Nav::Up},
        {"dpdown", Nav::Down}, {"a", Nav::Press},       {"b", Nav::Back},
        {"leftshoulder", Nav::PreviousItem},            {"rightshoulder", Nav::NextItem},
    };
    auto it = kButtons.find(button);
    if (it == kButtons.end()) return false;
    out = it->second;
    return true;
}

// A menu scene takes the keys at any time. A run or race takes them only while covered or under a
// popup, so driving keys pass through during play.
bool FocusNavigator::wantsKeys() const {
    LHScene* scene = runningLevelScene();
    if (!scene) return false;
    if (scene->getTag() != kRunTag && scene->getTag() != kRaceTag) return true;
    return scene->getisCovered() || PopupBase::topPopupOn(scene) != nullptr;
}

// The release is reported as used too, though only the down event navigates; otherwise the host
// would act on half of a key press.
bool FocusNavigator::consumeKey(const std::string& key, bool down) {
    Nav nav;
    if (!navForKey(key, nav) || !wantsKeys()) return false;
    if (down) navigate(nav);
    return true;
}

bool FocusNavigator::consumeButton(const std::string& button, bool down) {
    Nav nav;
    if (!navForButton(button, nav) || !wantsKeys()) return false;
    if (down) navigate(nav);
    return true;
}

std::vector<FocusNavigator::ButtonInfo> FocusNavigator::tappableButtons(eng::Node* root) {
    std::vector<ButtonInfo> out;
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    collect(root, eng::Rect(0, 0, visible.width, visible.height), out);
    return out;
}

std::vector<FocusNavigator::ButtonInfo> FocusNavigator::tappableButtons() {
    LHScene* scene = runningLevelScene();
    if (!scene) return {};
    // With a popup open the search starts at its asset, so widgets of the scene below cannot get
    // the focus.
    if (PopupBase* popup = PopupBase::topPopupOn(scene)) return tappableButtons(popup->getPopupAsset());
    return tappableButtons(scene);
}

ReportObject FocusNavigator::report() {
    std::vector<ReportObject> buttons;
    for (const ButtonInfo& info : tappableButtons()) {
        ReportObject one;
        one.add("name", info.name);
        one.add("x", static_cast<double>(info.centre.x)).add("y", static_cast<double>(info.centre.y));
        one.add("w", static_cast<double>(info.size.width)).add("h", static_cast<double>(info.size.height));
        buttons.push_back(one);
    }
    return ReportObject::listOf(buttons);
}

void FocusNavigator::navigate(Nav nav) {
    LHScene* scene = runningLevelScene();
    if (!scene) return;
    // Back needs no focus: it is sent as a Back key press and release through the dispatcher, so
    // whatever listens for that key reacts.
    if (nav == Nav::Back) {
        eng::EventKeyboard down(eng::EventKeyboard::KeyCode::Back, true), up(eng::EventKeyboard::KeyCode::Back, false);
        eng::Director::getInstance()->getEventDispatcher()->dispatchEvent(&down);
        eng::Director::getInstance()->getEventDispatcher()->dispatchEvent(&up);
        return;
    }
    // The scene's own handling comes first, but not while something lies over it. It still sees
    // PreviousItem and NextItem as such; they become Left and Right only after it declines.
    if (!scene->getisCovered() && !PopupBase::topPopupOn(scene))
        if (auto* screen = dynamic_cast<FocusScreen*>(scene))
            if (screen->onFocusKey(nav)) return;
    if (nav == Nav::PreviousItem) nav = Nav::Left;
    if (nav == Nav::NextItem) nav = Nav::Right;

    const std::vector<ButtonInfo> buttons = tappableButtons();
    // Points into buttons, so that vector must outlive it. It stays null when the focused widget
    // has since been hidden, disabled or removed.
    const ButtonInfo* current = nullptr;
    for (const ButtonInfo& info : buttons)
        if (info.widget == focused_.get()) current = &info;
    if (!current || !shown_) {
        // The first key shows the focus on the button nearest the screen's centre.
        const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
        const eng::Vec2 mid(visible.width / 2, visible.height / 2);
        const ButtonInfo* best = nullptr;
        for (const ButtonInfo& info : buttons)
            if (!best || (info.centre - mid).length() < (best->centre - mid).length()) best = &info;
        if (best) show(best->widget);
        else hide();
        return;
    }
    auto* slider = dynamic_cast<eng::ui::Slider*>(current->widget);
    if (nav == Nav::Press) {
        // Press does nothing on a slider, since a tap at its centre would jump it to the middle.
        if (!slider) tapAt(current->widget, eng::Vec2(0.5f, 0.5f));
        return;
    }
    if (slider && (nav == Nav::Left || nav == Nav::Right)) {
        // At least 1, so a slider with a zero maximum does not divide by zero.
        const float max = static_cast<float>(std::max(1, slider->getMaxPercent()));
        const float step = nav == Nav::Left ? -0.1f : 0.1f;
        // The new position as a fraction of the width, held within 0 and 1. At 45 of 100, Right
        // gives 0.45 + 0.1 = 0.55, and the tap lands 55% along; at 95 it stops at 1.
        const float t = std::max(0.0f, std::min(1.0f, slider->getPercent() / max + step));
        tapAt(slider, eng::Vec2(t, 0.5f));
        show(slider);
        return;
    }
    const eng::Vec2 dir = nav == Nav::Left ? eng::Vec2(-1, 0) : nav == Nav::Right ? eng::Vec2(1, 0)
                        : nav == Nav::Up   ? eng::Vec2(0, 1)
                                           : eng::Vec2(0, -1);
    const ButtonInfo* best = nullptr;
    float bestScore = 0.0f;
    for (const ButtonInfo& info : buttons) {
        if (info.widget == current->widget) continue;
        const eng::Vec2 d = info.centre - current->centre;
        const float along = d.x * dir.x + d.y * dir.y;
        // Skips widgets behind or level with the current one in the wanted direction.
        if (along <= 1.0f) continue;
        const float across = std::fabs(d.x * dir.y - d.y * dir.x);
        // Sideways distance costs double, so aligned widgets win. Going Right, one at (100, 0)
        // scores 100 and beats a closer one at (60, 30), which scores 60 + 2 * 30 = 120. On a tie
        // the first one collected stays.
        const float score = along + 2.0f * across;
        if (!best || score < bestScore) best = &info, bestScore = score;
    }
    if (best) show(best->widget);
    else show(current->widget);
}

// Takes the focus even when the scene has no UI node; then just the outline is missing. Redraws
// from scratch, so it also serves to refresh the outline of the widget already focused.
void FocusNavigator::show(eng::ui::Widget* button) {
    focused_ = button;
    shown_ = true;
    watchTouches();
    LHScene* scene = runningLevelScene();
    eng::Node* ui = scene ? scene->getUINode() : nullptr;
    if (!ui) return;
    if (!marker_) marker_ = eng::DrawNode::create();
    // The one marker moves between scenes, so it is re-parented when the UI node differs from the
    // last one.
    if (marker_->getParent() != ui) {
        marker_->removeFromParent();
        ui->addChild(marker_.get(), kMarkerZOrder);
    }
    marker_->clear();
    const eng::Size cs = button->getContentSize();
    const eng::Vec2 a = ui->convertToNodeSpace(button->convertToWorldSpace(eng::Vec2(0, 0)));
    const eng::Vec2 b = ui->convertToNodeSpace(button->convertToWorldSpace(eng::Vec2(cs.width, cs.height)));
    const eng::Color4F yellow(1.0f, 0.9f, 0.1f, 1.0f);
    // Three nested outlines, each 2 units further out, read as one thick frame. The min and max
    // keep them growing outwards for a mirrored widget.
    for (float inset : {0.0f, 2.0f, 4.0f})
        marker_->drawRect(eng::Vec2(std::min(a.x, b.x) - inset, std::min(a.y, b.y) - inset),
                          eng::Vec2(std::max(a.x, b.x) + inset, std::max(a.y, b.y) + inset), yellow);
    marker_->setVisible(true);
}

// Keeps the detached marker for the next show.
void FocusNavigator::hide() {
    shown_ = false;
    focused_.reset();
    if (marker_) {
        marker_->clear();
        marker_->removeFromParent();
    }
}

void FocusNavigator::tapAt(eng::ui::Widget* widget, const eng::Vec2& ratio) {
    // The tap's handler may remove the widget from its parent; this reference keeps it alive until
    // both events are through.
    eng::RefPtr<eng::ui::Widget> keep(widget);
    const eng::Size cs = widget->getContentSize();
    const eng::Vec2 at = widget->convertToWorldSpace(eng::Vec2(cs.width * ratio.x, cs.height * ratio.y));
    eng::Touch touch(kPressTouchId, at);
    // Set across both dispatches, so the touch watch does not take this tap for a finger and hide
    // the focus.
    pressing_ = true;
    eng::EventDispatcher* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    eng::EventTouch began(eng::EventTouch::EventCode::Began, {&touch});
    dispatcher->dispatchEvent(&began);
    eng::EventTouch ended(eng::EventTouch::EventCode::Ended, {&touch});
    dispatcher->dispatchEvent(&ended);
    pressing_ = false;
}

void FocusNavigator::sceneEntered(LHScene* scene) {
    hide();
    // Drops the old marker, so the next show creates a new one for the entered scene.
    marker_.reset();
    if (scene) watchTouches();
}

void FocusNavigator::watchTouches() {
    // A listener that has been unregistered in the meantime is replaced by a new one, which makes
    // this fine to call on each show.
    if (touchWatch_ && touchWatch_->isRegistered()) return;
    // The first real touch hides the focus (the taps above are not real). Ahead of every
    // other listener, so a touch a button or popup takes still counts; it claims nothing.
    // Not bound to a scene: a popup over a run or race shows the focus without its scene
    // ever announcing itself.
    touchWatch_ = eng::EventListenerTouchOneByOne::create();
    touchWatch_->onTouchBegan = [this](eng::Touch*, eng::Event*) {
        if (!pressing_ && shown_) hide();
        return false;
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(touchWatch_.get(), -1);
}
