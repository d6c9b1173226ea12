// ScreenReport: the top-level "popup" member of the launch report: the class of the popup on
// top of the running scene, absent when none is open.
#pragma once

#include "game/app/LaunchReport.h"

class ScreenReport {
public:
    static void addTo(ReportObject& top);
};
