#pragma once

#include "discovery/DeviceListModel.h"

#include <QStringList>

// The result column of every row as "ok text" or "failed text", "-" for a row without one.
inline QStringList ResultColumn(const DeviceListModel& list) {
    QStringList out;
    for (int r = 0; r < list.Count(); ++r) {
        const std::optional<RowResult> res = list.ResultOf(r);
        out << (res ? QString(res->ok ? "ok " : "failed ") + res->text : QString("-"));
    }
    return out;
}
