#pragma once

#include <QDateTime>
#include <functional>

// The one place the program reads the local wall clock, so tests can pin it.
QDateTime LocalNow();
void SetLocalNowOverride(std::function<QDateTime()> now); // empty function restores the real clock
