/*
 * Holds an optional replacement clock in a function-local static; LocalNow calls it when set,
 * otherwise the system clock.
 */
#include "protocol/Clock.h"

namespace {
std::function<QDateTime()>& Override() {
    static std::function<QDateTime()> f;
    return f;
}
} // namespace

QDateTime LocalNow() {
    const auto& f = Override();
    return f ? f() : QDateTime::currentDateTime();
}

void SetLocalNowOverride(std::function<QDateTime()> now) {
    Override() = std::move(now);
}
