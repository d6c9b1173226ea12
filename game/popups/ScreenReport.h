// ScreenReport: what a player could press right now, for the launch report. "popup" names the
// class of the popup on top of the running scene (absent when none is open); "buttons" lists
// every visible, enabled, touchable button that a tap can reach, with its node name, its
// centre and its size in design points, so that scripted input can press it.
#pragma once

#include <vector>

#include "game/app/LaunchReport.h"

namespace eng {
class Node;
}

class ScreenReport {
public:
    static void addTo(ReportObject& top);
    // The reachable buttons under root; while a popup is open only its own and those drawn
    // above it on the UI node.
    static std::vector<ReportObject> buttons(eng::Node* root);
};
