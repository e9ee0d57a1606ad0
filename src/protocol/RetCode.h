#pragma once

#include <QString>

#include <optional>

// The return codes ("Ret") of device replies that the program acts on. Every other code
// is a refusal shown with its RetText.
enum class Ret : qint32 {
    Success = 100,
    NotLoggedIn = 105,
    BadLogin = 106,
    NoPermission = 107,
    SuccessNeedsRestart = 150,
    UpgradeStarted = 511,
    UpgradeFailed = 514,
    UpgradeSucceeded = 515,
    NeedsReboot = 603,
    ConfigMissing = 607,
};

// A reply's "Ret" as the number the device sent (a bare decimal); nothing for an empty
// or non-numeric text.
std::optional<qint32> RetValue(const QString& ret);

// Whether the "Ret" text is that code.
bool IsRet(const QString& ret, Ret code);
inline bool IsSuccess(const QString& ret) {
    return IsRet(ret, Ret::Success);
}

// The message for a refusal: RetText of the code as ValueToInt reads it (an empty "Ret" is
// -1, an empty message). Raises ConversionError for a text that is not a number.
QString RefusalText(const QString& ret);
