/*
 * Runs one action on one device and reports it. It reads a device's address and port from a search
 * entry, runs connect, login and an operation while mapping each failure to an outcome stage, and
 * builds the count texts of a run.
 */
#include "maintenance/DeviceRun.h"

#include "discovery/TableString.h"
#include "protocol/Clock.h"
#include "protocol/Errors.h"
#include "protocol/JsonText.h"
#include "session/DeviceSession.h"

// HostIP is stored as hex in the UDP entry and converted by HexToIP.
QString ListedHost(const TableString& entry) {
    return HexToIP(KeyValue(entry.NetWork_NetCommon_udp, "HostIP"));
}

// Only the port is checked. A non-number or a value above 65535 raises ConversionError, while 0
// passes.
DeviceTarget TargetOf(const TableString& entry) {
    DeviceTarget t;
    t.host = ListedHost(entry);
    const QString port = KeyValue(entry.NetWork_NetCommon_udp, "TCPPort");
    bool ok = false;
    const uint value = port.toUInt(&ok);
    if (!ok || value > 65535)
        throw ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(port));
    t.port = quint16(value);
    return t;
}

std::optional<qint32> DeviceOutcome::RetCode() const {
    return RetValue(ret);
}

QString NoAnswerText() {
    return QCoreApplication::translate("DeviceSession", "Устройство не отвечает");
}

// Always stage Refused, with no Ret.
DeviceOutcome FailedOutcome(const QString& text) {
    DeviceOutcome out;
    out.stage = DeviceOutcome::Refused;
    out.text = text;
    out.time = LocalNow();
    return out;
}

// The order is connect, login, the loggedIn callback, then op. A refused login gives LoginRefused
// with the login's Ret. The op's ok() chooses Done or Refused. An ExchangeError gives NoAnswer and
// a ConversionError gives Refused. Other exceptions pass through.
DeviceOutcome RunOnDevice(DeviceSession& session, const DeviceTarget& target,
                          const DeviceLogin& login,
                          const std::function<OpResult(DeviceSession&)>& op,
                          const std::function<void(const DeviceSession::Login&)>& loggedIn) {
    DeviceOutcome out;
    // Stamps the time and returns a copy of out.
    auto finish = [&out](DeviceOutcome::Stage stage, const QString& ret, const QString& text) {
        out.stage = stage;
        out.ret = ret;
        out.text = text;
        out.time = LocalNow();
        return out;
    };
    try {
        session.Connect(target.host, target.port, login.connectTimeoutMs, login.readTimeoutMs);
        const DeviceSession::Login l = OpenLogin(session, login.user, login.password);
        if (!IsSuccess(l.ret))
            return finish(DeviceOutcome::LoginRefused, l.ret, RefusalText(l.ret));
        if (loggedIn)
            loggedIn(l);
        const OpResult r = op(session);
        return finish(r.ok() ? DeviceOutcome::Done : DeviceOutcome::Refused, r.ret, r.text);
    } catch (const ExchangeError&) { // a socket that could not connect among them
        return finish(DeviceOutcome::NoAnswer, QString(), NoAnswerText());
    } catch (const ConversionError& e) {
        // A session id or return code the device garbled: it answered, but not usably.
        return finish(DeviceOutcome::Refused, QString(), e.message());
    }
}

// Each error is added as CR followed by "host: port - text". PasswordText appends these lines
// after the counts.
void RunSummary::AddError(const DeviceTarget& target, const QString& text) {
    ++errors;
    errorLines += u'\r' + target.host + QStringLiteral(": ") + QString::number(target.port) +
                  QStringLiteral(" - ") + text;
}

QString RunSummary::PasswordText() const {
    return QCoreApplication::translate(
               "Fleet", "Выбрано устройств: %1\rВыполнено успешно: %2\rОбнаружены ошибки: %3")
               .arg(QString::number(selected), QString::number(done), QString::number(errors)) +
           errorLines;
}

// Unlike PasswordText, this gives the counts only, without the error lines.
QString RunSummary::RenumberText() const {
    return QCoreApplication::translate("Fleet", "Выбрано устройств: %1\rПропущено: %2\rВыполнено "
                                                "успешно: %3\rОбнаружены ошибки: %4")
        .arg(QString::number(selected), QString::number(skipped), QString::number(done),
             QString::number(errors));
}
