#pragma once

// The return codes ("Ret") the simulated devices answer with.
namespace devsim {

constexpr int RetOk = 100;
constexpr int RetUnsupported = 102;   // a message id this device does not know
constexpr int RetNotLoggedIn = 105;   // no session, or a session id that is not open
constexpr int RetBadLogin = 106;      // wrong user name or password hash
constexpr int RetNoPermission = 107;  // a name that can only be read
constexpr int RetUserMissing = 113;   // a password change for a user the device lacks
constexpr int RetBadFormat = 117;     // text that is not JSON, or a value of the wrong kind
constexpr int RetWrongPassword = 203; // a password change with the wrong old password
constexpr int RetUpgradeNotStarted = 512;
constexpr int RetUpgradeDataError = 513;
constexpr int RetUpgradeSucceeded = 515;
constexpr int RetNoFunction = 605; // an operation this device does not have
constexpr int RetNoConfig = 607;   // a name this device does not have

} // namespace devsim
