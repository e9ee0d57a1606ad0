#pragma once

#include "maintenance/Maintenance.h"
#include "session/DeviceSession.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

struct TableString;

// One device a run over several devices works on, reached over its own short session.
struct DeviceTarget {
    QString host;
    quint16 port = 34567;
    QString Text() const { return host + u':' + QString::number(port); }
};

// The address a listed device gives in its search reply ("HostIP", dotted). Raises
// ConversionError when it cannot be read.
QString ListedHost(const TableString& entry);

// The address and TCP port a listed device is reached at ("HostIP" dotted, "TCPPort" as a
// number). Raises ConversionError for either that cannot be read.
DeviceTarget TargetOf(const TableString& entry);

// What an operation came to on one device of a run.
struct DeviceOutcome {
    enum Stage {
        Done,         // the device did it
        Refused,      // logged in, but the operation was refused
        LoginRefused, // the login was refused
        NoAnswer,     // no connection, a broken exchange or a time-out
    };
    Stage stage = NoAnswer;
    QString ret;  // the device's "Ret" of the step that decided; empty when it gave none
    QString text; // for the user: the success text, RetText of a refusal, or NoAnswerText
    QDateTime time;
    bool ok() const { return stage == Done; }
    // The return code as a number, when the device answered with one.
    std::optional<qint32> RetCode() const;
};

// What a run says of a device that gave no answer.
QString NoAnswerText();
// A device the run could not work on for a reason of its own (a listed value that cannot
// be used, a socket that cannot be set up).
DeviceOutcome FailedOutcome(const QString& text);

struct DeviceLogin {
    QString user;
    QString password;
    int connectTimeoutMs = 3000;
    int readTimeoutMs = 3000;
};

// Connects `session` (a private one, without hooks) to `target`, logs in and runs `op` on
// it. `loggedIn` gets the login answer once it succeeded. The connection is left as it is:
// the caller disconnects when it is done with the device (after its questions). Exchange
// failures and malformed device texts come back as outcomes, never raised.
DeviceOutcome RunOnDevice(DeviceSession& session, const DeviceTarget& target,
                          const DeviceLogin& login,
                          const std::function<OpResult(DeviceSession&)>& op,
                          const std::function<void(const DeviceSession::Login&)>& loggedIn = {});

// The counters of a run over the ticked devices and the summary texts it ends with.
struct RunSummary {
    int selected = 0;
    int skipped = 0; // renumbering only: devices it cannot reach without a search
    int done = 0;
    int errors = 0;
    QString errorLines; // CR, address, ": ", port, " - ", text: one per failed device

    void AddError(const DeviceTarget& target, const QString& text);
    // "Выбрано устройств: 3\rВыполнено успешно: 2\rОбнаружены ошибки: 1" and the lines.
    QString PasswordText() const;
    // The renumbering's summary, with "Пропущено: ".
    QString RenumberText() const;
};
