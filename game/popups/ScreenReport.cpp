/*
 * Goes from the running scene to its top popup and reports that object's dynamic type; a scene of
 * another class adds nothing.
 */
#include "game/popups/ScreenReport.h"

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "game/levels/LHScene.h"
#include "game/popups/PopupBase.h"

void ScreenReport::addTo(ReportObject& top) {
    auto* scene = dynamic_cast<LHScene*>(eng::Director::getInstance()->getRunningScene());
    if (PopupBase* popup = scene ? PopupBase::topPopupOn(scene) : nullptr)
        top.add("popup", LaunchReport::className(typeid(*popup)));
}
