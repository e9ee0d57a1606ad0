/*
 * Reads the decimal "Ret" text of device replies as a number, compares it with known codes and
 * turns it into a refusal message.
 */
#include "protocol/RetCode.h"

#include "protocol/Errors.h"
#include "protocol/JsonText.h"
#include "protocol/RetText.h"

std::optional<qint32> RetValue(const QString& ret) {
    bool ok = false;
    const qint32 v = ret.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}

bool IsRet(const QString& ret, Ret code) {
    const std::optional<qint32> v = RetValue(ret);
    return v && *v == qint32(code);
}

QString RefusalText(const QString& ret) {
    return RetText(ValueToInt(ret));
}
