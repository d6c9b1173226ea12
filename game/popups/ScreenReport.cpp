#include "game/popups/ScreenReport.h"

#include <cmath>
#include <functional>

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "game/levels/LHAsset.h"
#include "game/levels/LHScene.h"
#include "game/popups/PopupBase.h"

namespace {

bool reachable(const eng::ui::Button* button) {
    return button->isVisible() && button->isAncestorsVisible() && button->isEnabled() && button->isAncestorsEnabled() &&
           button->isTouchEnabled();
}

// The child of ancestor that holds node (node itself when it is one), or null.
eng::Node* branchUnder(eng::Node* ancestor, eng::Node* node) {
    for (eng::Node* n = node; n; n = n->getParent())
        if (n->getParent() == ancestor) return n;
    return nullptr;
}

}  // namespace

std::vector<ReportObject> ScreenReport::buttons(eng::Node* root) {
    std::vector<ReportObject> list;
    if (!root) return list;
    auto* scene = dynamic_cast<LHScene*>(root);
    PopupBase* popup = scene ? PopupBase::topPopupOn(scene) : nullptr;
    eng::Node* asset = popup ? popup->getPopupAsset() : nullptr;
    eng::Node* ui = asset ? asset->getParent() : nullptr;
    std::function<void(eng::Node*)> walk = [&](eng::Node* node) {
        if (!node->isVisible()) return;
        if (auto* button = dynamic_cast<eng::ui::Button*>(node)) {
            bool covered = false;
            if (asset) {
                eng::Node* branch = branchUnder(ui, button);
                covered = !branch || (branch != asset && branch->getLocalZOrder() <= asset->getLocalZOrder());
            }
            if (!covered && reachable(button)) {
                const eng::Size size = button->getContentSize();
                const eng::Vec2 low = button->convertToWorldSpace(eng::Vec2(0, 0));
                const eng::Vec2 high = button->convertToWorldSpace(eng::Vec2(size.width, size.height));
                ReportObject entry;
                entry.add("name", button->getName())
                    .add("x", static_cast<double>((low.x + high.x) / 2.0f))
                    .add("y", static_cast<double>((low.y + high.y) / 2.0f))
                    .add("w", static_cast<double>(std::fabs(high.x - low.x)))
                    .add("h", static_cast<double>(std::fabs(high.y - low.y)));
                list.push_back(entry);
            }
        }
        for (eng::Node* child : node->getChildren()) walk(child);
    };
    walk(root);
    return list;
}

void ScreenReport::addTo(ReportObject& top) {
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    auto* scene = dynamic_cast<LHScene*>(running);
    if (PopupBase* popup = scene ? PopupBase::topPopupOn(scene) : nullptr)
        top.add("popup", LaunchReport::className(typeid(*popup)));
    top.add("buttons", buttons(running));
}
