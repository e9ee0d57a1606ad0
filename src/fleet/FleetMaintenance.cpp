// Password, clock, restart, factory reset and settings restore over many devices, and the
// check after each.
#include "fleet/FleetOperations.h"

#include "maintenance/DeviceTransfer.h"
#include "protocol/Clock.h"
#include "protocol/JsonText.h"
#include "protocol/RetCode.h"
#include "protocol/RetText.h"
#include "session/DeviceClock.h"

#include <QCoreApplication>
#include <QDateTime>

namespace {

// Turns a device's Ret code into failure text: a numeric code gets RetText's wording first, so
// "123" gives RetText(123) and then " (Ret 123)"; a non-numeric one gives only " (Ret abc)",
// starting with the space.
QString RefusalOf(const QString& ret) {
    bool numeric = false;
    const int code = ret.toInt(&numeric);
    return (numeric ? RetText(code) : QString()) + QStringLiteral(" (Ret ") + ret + u')';
}

// Rounds up to whole seconds: 1 ms and 1000 ms both give 1, and 1001 ms gives 2.
QString Seconds(int ms) {
    return QCoreApplication::translate("Fleet", "%1 с").arg((ms + 999) / 1000);
}

// The running time a login answer gives ("DeviceRunTime", "0x" and hex minutes); -1 when
// it gives none that can be read.
qint64 RunTimeMinutes(const QString& loginReply) {
    const QString text = KeyValue(loginReply, "DeviceRunTime");
    // Without the "0x" prefix ok stays false and the result is -1. Otherwise at most eight hex
    // digits after it are read, so "0x0000003C" gives 60; digits that do not parse also give -1.
    bool ok = text.startsWith(QStringLiteral("0x"));
    const qint64 minutes = ok ? text.mid(2, 8).toLongLong(&ok, 16) : -1;
    return ok ? minutes : -1;
}

// Reaches the device again after a change that may restart it: any accepted login will do.
FleetStep AnswersAgain(FleetDevice& d, const QStringList& passwords, const QString& done) {
    // The test always agrees, so the first accepted login within the policy's reboot wait ends it,
    // whether or not the device went away first.
    const int wait = d.Policy().rebootWaitMs;
    const FleetDevice::Return back = d.AwaitReturn(
        passwords, wait, [](const FleetDevice::Access&, bool, QString&) { return true; });
    if (back.back)
        return FleetStep::Done(done);
    // AwaitReturn fills ret only when a login was refused, which tells a refusal apart from a wait
    // that ran out with no answer.
    if (!back.ret.isEmpty())
        return FleetStep::Failure(
            QCoreApplication::translate("Fleet", "вход не принят %1").arg(RefusalOf(back.ret)));
    return FleetStep::Failure(
        QCoreApplication::translate("Fleet", "устройство не отвечает на вход (%1)")
            .arg(Seconds(wait)));
}

class PasswordChange : public FleetOperation {
public:
    explicit PasswordChange(QString newPassword) : m_new(std::move(newPassword)) {}
    QString Name() const override { return QStringLiteral("passwd"); }

    FleetStep Change(FleetDevice& d) override {
        return FleetStep::Of(
            ChangePassword(d.Session(), d.Login().user, d.Login().password, m_new));
    }

    FleetStep Verify(FleetDevice& d) override {
        // The new password is tried first and the old one second, so accepted 0 means the change
        // holds and 1 means the device still takes the old one. The session is closed whatever
        // came of it.
        const FleetDevice::Access a = d.Open({m_new, d.Login().password}, false);
        d.Session().Disconnect();
        if (a.state == FleetDevice::Access::Open && a.accepted == 0)
            return FleetStep::Done(QCoreApplication::translate("Fleet", "Пароль успешно изменен"));
        if (a.state == FleetDevice::Access::Open)
            return FleetStep::Failure(
                QCoreApplication::translate("Fleet", "новый пароль не принят, старый принят"));
        // Neither password was accepted; ret is the answer to the last one tried.
        if (a.state == FleetDevice::Access::Refused)
            return FleetStep::Failure(
                QCoreApplication::translate("Fleet", "новый пароль не принят %1")
                    .arg(RefusalOf(a.ret)));
        return FleetStep::Failure(NoAnswerText());
    }

private:
    QString m_new;
};

class ClockSetting : public FleetOperation {
public:
    explicit ClockSetting(std::function<QDateTime()> now) : m_now(std::move(now)) {}
    QString Name() const override { return QStringLiteral("timesync"); }

    // The time goes into the journal before it is sent, with the moment it was taken.
    FleetStep Prepare(FleetDevice& d) override {
        // Written to Facts() before Change, so the journal line before sending carries them.
        // Change reads the time back from there, and a resumed run's Verify gets both from the
        // journal. sentAtMs is this PC's epoch time in milliseconds.
        d.Facts().insert(QStringLiteral("sent"), DeviceTimeText(m_now ? m_now() : LocalNow()));
        d.Facts().insert(QStringLiteral("sentAtMs"), QDateTime::currentMSecsSinceEpoch());
        return {};
    }

    FleetStep Change(FleetDevice& d) override {
        const QString time = d.Facts().value(QStringLiteral("sent")).toString();
        const QString ret = SetDeviceTimeRet(d.Session(), time);
        return IsSuccess(ret)
                   ? FleetStep::Done(
                         QCoreApplication::translate("Fleet", "Время установлено %1").arg(time),
                         ret)
                   : FleetStep::Refusal(ret, RefusalText(ret));
    }

    FleetStep Verify(FleetDevice& d) override {
        // A resumed run reaches Verify without a session, so it logs in again first.
        if (!d.Session().IsConnected()) {
            const FleetDevice::Access a = d.Open(Passwords(d), false);
            if (a.state != FleetDevice::Access::Open)
                return FleetStep::Failure(
                    a.state == FleetDevice::Access::Refused
                        ? QCoreApplication::translate("Fleet", "вход не принят %1")
                              .arg(RefusalOf(a.ret))
                        : NoAnswerText());
        }
        const DeviceTimeReading read = ReadDeviceTime(d.Session());
        if (!IsSuccess(read.ret))
            return FleetStep::Failure(
                QCoreApplication::translate("Fleet", "устройство не сообщает время %1")
                    .arg(RefusalOf(read.ret)));
        // Both texts are the device's local time; compared as they stand.
        const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
        const QString sentText = d.Facts().value(QStringLiteral("sent")).toString();
        QDateTime sent = QDateTime::fromString(sentText, format);
        QDateTime shown = QDateTime::fromString(read.time, format);
        // Both are given the UTC spec so that turning them into milliseconds shifts neither by a
        // time zone or daylight saving; only their difference counts.
        sent.setTimeSpec(Qt::UTC);
        shown.setTimeSpec(Qt::UTC);
        if (!shown.isValid())
            return FleetStep::Failure(
                QCoreApplication::translate("Fleet", "время устройства не читается: %1")
                    .arg(read.time));
        const qint64 since = QDateTime::currentMSecsSinceEpoch() -
                             qint64(d.Facts().value(QStringLiteral("sentAtMs")).toDouble());
        const qint64 off = shown.toMSecsSinceEpoch() - (sent.toMSecsSinceEpoch() + since);
        if (qAbs(off) <= ClockToleranceSeconds * 1000)
            return FleetStep::Done(
                QCoreApplication::translate("Fleet", "Время установлено %1").arg(sentText));
        return FleetStep::Failure(
            QCoreApplication::translate("Fleet", "часы устройства показывают %1").arg(read.time));
    }

private:
    std::function<QDateTime()> m_now;
};

class Restart : public FleetOperation {
public:
    QString Name() const override { return QStringLiteral("reboot"); }

    FleetStep Prepare(FleetDevice& d) override {
        // The running time from the login made before the change, or -1 when that answer has none
        // readable.
        d.Facts().insert(QStringLiteral("runTimeBefore"), RunTimeMinutes(d.LoginAnswer().reply));
        return {};
    }

    FleetStep Change(FleetDevice& d) override {
        const OpResult r = Reboot(d.Session());
        // The device restarts, so the session is dropped and Verify logs in anew.
        d.Session().Disconnect();
        return FleetStep::Of(r);
    }

    FleetStep Verify(FleetDevice& d) override {
        // A missing fact reads as -1, the same as an unreadable one.
        const qint64 before = qint64(d.Facts().value(QStringLiteral("runTimeBefore")).toDouble(-1));
        const int wait = d.Policy().rebootWaitMs;
        const FleetDevice::Return back = d.AwaitReturn(
            Passwords(d), wait,
            [before](const FleetDevice::Access& a, bool wentAway, QString& seen) {
                const qint64 now = RunTimeMinutes(a.login.reply);
                seen = QCoreApplication::translate("Fleet", "время работы %1 мин").arg(now);
                // Without both running times, the only sign of a restart is that some try could
                // not reach the device.
                if (before < 0 || now < 0)
                    return wentAway;
                // A restart shows as a shorter running time, for example 60 minutes before and 2
                // now. A device that had run under a minute shows 0 both times, so it must also
                // have been seen away.
                return now < before || (wentAway && now == 0 && before == 0);
            });
        if (back.back)
            return FleetStep::Done(
                QCoreApplication::translate("Fleet", "Устройство перезагружено"));
        // Failures are told in this order: a refused login, then a device that went away and did
        // not answer in time, then one that answered throughout without a shorter running time,
        // given with what the last try showed.
        if (!back.ret.isEmpty())
            return FleetStep::Failure(
                QCoreApplication::translate("Fleet", "вход не принят %1").arg(RefusalOf(back.ret)));
        if (back.wentAway)
            return FleetStep::Failure(
                QCoreApplication::translate("Fleet", "устройство не вернулось за %1")
                    .arg(Seconds(wait)));
        return FleetStep::Failure(
            QCoreApplication::translate("Fleet", "устройство не перезагрузилось за %1 (%2)")
                .arg(Seconds(wait), back.last));
    }
};

class FactoryResetting : public FleetOperation {
public:
    explicit FactoryResetting(QList<ResetGroup> groups) : m_groups(std::move(groups)) {}
    QString Name() const override { return QStringLiteral("reset"); }

    FleetStep Prepare(FleetDevice& d) override {
        // The channel count from the login answer decides which groups the device offers; an empty
        // count is taken as 0.
        const QString channelNum = d.LoginAnswer().channelNum;
        const int channels = channelNum.isEmpty() ? 0 : channelNum.toInt();
        // Every requested group must be among those offered for this channel count; otherwise the
        // device fails before anything is sent.
        for (ResetGroup g : m_groups) {
            bool offered = false;
            for (const ResetGroupDef& def : ResetGroupsFor(channels))
                offered = offered || def.group == g;
            if (!offered)
                return FleetStep::Failure(QStringLiteral(
                    "the groups Encode and CameraPARAM are for single-channel cameras"));
        }
        return {};
    }

    FleetStep Change(FleetDevice& d) override {
        const OpResult r = FactoryReset(d.Session(), m_groups, d.Target().host);
        d.Session().Disconnect();
        // Done, and the device wants a restart.
        if (IsRet(r.ret, Ret::NeedsReboot))
            return FleetStep::Done(QCoreApplication::translate("Fleet", "Настройки сброшены; %1")
                                       .arg(RetText(int(Ret::NeedsReboot))),
                                   r.ret);
        return FleetStep::Of(r);
    }

    FleetStep Verify(FleetDevice& d) override {
        QStringList passwords = Passwords(d);
        // The empty password is tried last, after the run's own, and is added only once.
        if (m_groups.contains(ResetGroup::Account) && !passwords.contains(QString()))
            passwords << QString(); // the accounts went back to the factory's
        return AnswersAgain(d, passwords,
                            QCoreApplication::translate("Fleet", "Настройки сброшены"));
    }

private:
    QList<ResetGroup> m_groups;
};

class SettingsRestore : public FleetOperation {
public:
    explicit SettingsRestore(QByteArray settings) : m_settings(std::move(settings)) {}
    QString Name() const override { return QStringLiteral("restore"); }

    FleetStep Change(FleetDevice& d) override {
        const OpResult r = UploadSettings(d.Session(), m_settings);
        d.Session().Disconnect();
        // Taken, but applied only after a restart.
        if (IsRet(r.ret, Ret::NeedsReboot))
            return FleetStep::Done(RetText(int(Ret::NeedsReboot)), r.ret);
        return FleetStep::Of(r);
    }

    FleetStep Verify(FleetDevice& d) override {
        return AnswersAgain(d, Passwords(d),
                            QCoreApplication::translate("Fleet", "Настройки успешно загружены"));
    }

private:
    QByteArray m_settings;
};

} // namespace

// Each factory hands the caller a new operation that it owns.
std::unique_ptr<FleetOperation> PasswordOperation(const QString& newPassword) {
    return std::make_unique<PasswordChange>(newPassword);
}

std::unique_ptr<FleetOperation> TimeOperation(std::function<QDateTime()> now) {
    return std::make_unique<ClockSetting>(std::move(now));
}

std::unique_ptr<FleetOperation> RebootOperation() {
    return std::make_unique<Restart>();
}

std::unique_ptr<FleetOperation> ResetOperation(const QList<ResetGroup>& groups) {
    return std::make_unique<FactoryResetting>(groups);
}

std::unique_ptr<FleetOperation> RestoreOperation(const QByteArray& settings) {
    return std::make_unique<SettingsRestore>(settings);
}
