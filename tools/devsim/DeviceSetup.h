#pragma once

#include "SimTransfer.h"

#include <QHash>
#include <QHostAddress>
#include <QSet>
#include <QString>
#include <QStringList>

namespace devsim {

// What the command line (or a test) says about one simulated device.
struct DeviceSetup {
    QString kind = QStringLiteral("camera"); // camera, nvr4, nvr8 or nvr16
    int channels = 1;
    QString deviceType = QStringLiteral("IPC");
    QHostAddress ip = QHostAddress(QStringLiteral("127.0.0.2"));
    quint16 tcpPort = 34567; // 0: any free port (tests on loopback)
    QString mac;
    QString sn;
    QString hostName;
    QString user = QStringLiteral("admin");
    QString password;
    QHostAddress gateway;
    QHostAddress submask = QHostAddress(QStringLiteral("255.255.255.0"));
    int aliveInterval = 20; // seconds, given to the client at login; -1 ("none"): not given
    int runTimeMinutes = 149;
    // "DeviceRunTime" without leading zeros ("0x3B"), as some firmware sends it.
    bool shortRunTime = false;
    int rebootPauseMs = 1000; // after a reboot the device is away this long
    int alarmEveryMs = 0;     // a subscribed connection gets a motion report this often (0: never)
    QStringList fixtureDirs;  // extra layers over the kind's own fixtures, by priority
    QString video = QStringLiteral("h264"); // codec of the streams: h264 or h265
    QString videoFile;       // an elementary stream file sent (once) instead of the test picture
    bool focusSweep = false; // the test picture goes from blurred to sharp and back
};

// The kinds the simulator knows and the fixture folders of each, bottom layer first.
QStringList KnownKinds();
QStringList KindFixtureDirs(const QString& kind);

// "camera,ip=127.0.0.2,tcp=34567,mac=..,sn=..,name=..,user=..,pass=..,gw=..,mask=..,
//  alive=20,runtime=149,runtime-short,reboot=1000,fixtures=DIR,video=h264|h265,
//  videofile=PATH". Unset identity values get defaults derived from the address. Returns
// false and sets `error` for an unknown kind or key or a bad value.
bool ParseDeviceSetup(const QString& text, DeviceSetup& setup, QString* error);

// The most devices one description may ask for.
constexpr int MaxDeviceCount = 20000;

// The same, where the description may stand for many devices: "count=N" makes N devices
// alike at consecutive addresses from ip= on (those ending in .0 or .255 left out, so that
// each is a host of its /24 network), each with its own MAC, Cloud ID and gateway from its
// address. Appends them to `setups`.
bool ParseDeviceSetups(const QString& text, QList<DeviceSetup>& setups, QString* error);

// Fills what the caller left empty (MAC, serial number, host name, gateway) from the
// address, so several devices of one command line differ without being told.
void CompleteDeviceSetup(DeviceSetup& setup);

// Ways a device can misbehave, switched on per device.
struct Faults {
    QHash<QString, int> refuse;   // request name -> "Ret" sent instead of the answer
    int dropAfter = -1;           // close a connection when this many requests were answered
    int delayMs = 0;              // every reply waits this long
    bool unrelatedBefore = false; // an unrelated packet goes before each reply
    enum class WrongVersion { None, Extra, Reply } wrongVersion = WrongVersion::None;
    bool silentAll = false;   // answer nothing at all
    QSet<QString> silent;     // request names left unanswered
    int streamDropAfter = -1; // close a video connection after this many pictures
    int streamCutAfter = -1;  // send this many pictures and half of the next, then stop
    // Instead of answering these requests, keep the line busy forever: packets with another
    // id (flood), or 20-byte headers that are not valid (garbage), every `floodMs`.
    QSet<QString> flood;
    QSet<QString> garbage;
    int floodMs = 100;
    // The answers to these requests go out one byte every `trickleMs`.
    QSet<QString> trickle;
    int trickleMs = 2000;
    // An address change is first answered as if another PC had asked (its hardware address
    // in "DvrMac") with this "Ret", then as usual; -1: off.
    int foreignReplyRet = -1;
    UpgradeScript upgrade; // how a firmware upgrade goes
    // Requests named so are answered "Ret" 100 and not acted on (a password change that
    // keeps the old password, a clock setting that leaves the clock); reads of that name
    // are answered as usual.
    QSet<QString> keep;
    QSet<QString> emptyReply;        // answered with a header alone, no payload
    QHash<QString, QString> retText; // answered with a "Ret" that is this text, not a number
    bool stayDown = false;           // a rebooted device never comes back
    int dropFirst = 0; // the first N TCP connections are closed at their first request
    // A share (in per cent) of the UDP requests the device hears is lost before it reads
    // them, and of its UDP replies on the way out.
    int loseRequestsPercent = 0;
    int loseRepliesPercent = 0;

    bool isSilent(const QString& name) const { return silentAll || silent.contains(name); }
};

// One "--fault" argument: comma-separated switches such as "refuse=Camera.Param.[0]:107",
// "drop-after=3", "delay=500", "unrelated", "wrong-version=extra|reply", "silent",
// "silent=KeepAlive", "flood=General.Location", "garbage=SystemInfo", "flood-ms=50",
// "trickle=SystemInfo", "trickle-ms=100", "foreign-reply" or "foreign-reply=106",
// "keep=ChangePassword", "empty-reply=OPSNAP", "ret-text=OPSNAP:abc", "stay-down",
// "drop-first=1", "lose-requests=5", "lose-replies=5" (per cent of UDP requests and
// replies lost), and the upgrade's switches (ParseUpgradeSwitch). Adds to `faults`.
bool ParseFaults(const QString& text, Faults& faults, QString* error);

} // namespace devsim
