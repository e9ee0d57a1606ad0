#pragma once

// Points a window-less video thread at a simulated device's main stream (user admin, no
// password).

#include "Simulator.h"
#include "media/VideoShared.h"
#include "media/VideoTSyncThread.h"
#include "protocol/PasswordHash.h"

#include <memory>

inline void AimVideoThread(VideoTSyncThread& t, devsim::Simulator& sim, int device,
                           std::shared_ptr<VideoShared> shared) {
    t.Host = sim.device(device).address().toString();
    t.Port = sim.device(device).tcpPort();
    t.User = QStringLiteral("admin");
    t.Pass = PasswordHash(QString());
    t.Shared = std::move(shared);
    t.SetStream(QStringLiteral("Main"), 0);
}
