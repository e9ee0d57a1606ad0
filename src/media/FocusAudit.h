#pragma once

#include "fleet/FleetOperation.h"
#include "media/FocusMeasure.h"

#include <memory>

// The focus audit over many cameras: each is watched on a video connection of its own (its
// own login) for a while, and every complete picture measured (over the region only when
// one is given). The result's extra holds
// "codec", "width", "height", "frames" and "focus" (the values in picture order), and
// "error" when the camera could not be watched.
struct FocusAuditSettings {
    double seconds = 5;
    int channel = 0;                             // 0 = the first
    QString streamType = QStringLiteral("Main"); // or "Extra1"
    FocusRegion region;                          // the whole picture unless set
};
std::unique_ptr<FleetOperation> FocusAuditOperation(const FocusAuditSettings& settings);
