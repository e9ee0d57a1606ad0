#include "channels/ChannelTable.h"

#include "protocol/JsonText.h"
#include "protocol/Packet.h"
#include "session/DeviceSession.h"

namespace {

QString Key(const QString& text, const char* key) {
    return JsonField(text, QString(), QString(), QString::fromLatin1(key), QString());
}

// The lines of a text broken after each `separator`, leading spaces dropped.
QStringList Pieces(QString text, const QString& separator, const QString& replacement) {
    text.replace(separator, replacement);
    QStringList lines = TextLines(text);
    for (QString& line : lines) {
        qsizetype i = 0;
        while (i < line.size() && line.at(i) == u' ')
            ++i;
        line.remove(0, i);
    }
    return lines;
}

QString Section(DeviceSession& session, const QString& name, const char* idText) {
    const QString reply = session.NamedRequest(name, QString::fromLatin1(idText));
    return JsonField(reply, name, QString(), QString(), QString());
}

const QString EmptyElement = QStringLiteral(
    "{ \"ConnType\" : \"SINGLE\", \"Decoder\" : null, \"EnCheckTime\" : true, \"Enable\" : false, "
    "\"SingleConnId\" : \"0x00000000\", \"SynchResolution\" : false, \"TourIntv\" : 10 }");

QString RemoteDeviceElement(const ChannelRow& r) {
    const int channel = r.channel.isEmpty() ? 0 : ValueToInt(r.channel) - 1;
    return QStringLiteral("{ \"ConnType\" : \"SINGLE\", \"Decoder\" : [ { \"Channel\" : ") +
           QString::number(channel) +
           QStringLiteral(", \"ConfName\" : \"Torvin_LQ\", \"DevType\" : \"IPC\", \"Enable\" : "
                          "true, \"IPAddress\" : \"") +
           r.ip +
           QStringLiteral("\", \"Interval\" : 0, \"MainRtspUrl\" : \"\", \"PassWord\" : \"") +
           r.password + QStringLiteral("\", \"Port\" : ") + r.port +
           QStringLiteral(", \"Protocol\" : \"TCP\", \"StreamType\" : \"MAIN\", \"SubRtspUrl\" : "
                          "\"\", \"UserName\" : \"") +
           r.user + QStringLiteral("\" } ], \"EnCheckTime\" : ") +
           BoolText(r.synchTime != QLatin1String("OFF")) +
           QStringLiteral(", \"Enable\" : true, \"SingleConnId\" : \"0x00000001\", "
                          "\"SynchResolution\" : ") +
           // "Yes" stands for the recorder's false: the same mapping as on reading.
           BoolText(r.synchRes != QLatin1String("Yes")) + QStringLiteral(", \"TourIntv\" : 10 }");
}

} // namespace

bool ChannelRow::Configured() const {
    return !ip.isEmpty() && !port.isEmpty() && !user.isEmpty() && !synchRes.isEmpty() &&
           !synchTime.isEmpty() && !delay.isEmpty() && !channel.isEmpty();
}

QStringList ChannelRow::Cells() const {
    return {ip, port, user, password, synchRes, synchTime, delay, channel};
}

ChannelRow ChannelRow::FromCells(const QStringList& c) {
    auto at = [&c](int i) { return i < c.size() ? c[i] : QString(); };
    return {at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7)};
}

QStringList SynchResItems() {
    return {QStringLiteral("No"), QStringLiteral("Yes")};
}

QStringList SynchTimeItems() {
    return {QStringLiteral("OFF"), QStringLiteral("UTC"), QStringLiteral("Local"),
            QStringLiteral("T&Z")};
}

QStringList DecodeDelaysFrom(const QString& reply) {
    QStringList out;
    for (const QString& item : JsonListToStrings(Key(reply, "DecodeDeleyTime")))
        out << QString::number(ValueToInt(item));
    return out;
}

void FillRemoteDevices(QList<ChannelRow>& rows, const QString& object) {
    const QStringList lines = Pieces(object, QStringLiteral("},"), QStringLiteral("},\r\n"));
    for (qsizetype i = 0; i < lines.size() && i < rows.size(); ++i) {
        const QString& line = lines[i];
        const QString ip = Key(line, "IPAddress");
        const QString synch = Key(line, "SynchResolution");
        if (ip.isEmpty() || synch.isEmpty())
            continue;
        ChannelRow& r = rows[i];
        r.ip = ip;
        r.port = Key(line, "Port");
        r.user = Key(line, "UserName");
        r.password = Key(line, "PassWord");
        r.synchRes = synch == QLatin1String("false") ? QStringLiteral("Yes") : QStringLiteral("No");
        r.channel = QString::number(ValueToInt(Key(line, "Channel")) + 1);
    }
}

void FillTimeSync(QList<ChannelRow>& rows, const QString& object) {
    const QStringList lines = Pieces(object, QStringLiteral(","), QStringLiteral("\r\n"));
    for (qsizetype j = 0; j < lines.size() && j < rows.size(); ++j)
        if (!rows[j].ip.isEmpty())
            rows[j].synchTime = Key(lines[j], "TimeSyn");
}

void FillDecodeParams(QList<ChannelRow>& rows, const QString& object) {
    const QStringList lines = Pieces(object, QStringLiteral(","), QStringLiteral("\r\n"));
    for (qsizetype k = 0; k < lines.size() && k < rows.size(); ++k)
        if (!rows[k].ip.isEmpty())
            rows[k].delay = Key(lines[k], "deleyTimeMs");
}

ChannelTable ReadChannelTable(DeviceSession& session, int channels) {
    ChannelTable t;
    t.decodeDelays = DecodeDelaysFrom(session.NamedRequest(QStringLiteral("DecodeDeleyTimePrame"),
                                                           QString::fromLatin1(MsgId::Ability)));
    t.rows.resize(qMax(channels, 0));
    FillRemoteDevices(t.rows,
                      Section(session, QStringLiteral("NetWork.RemoteDeviceV3"), MsgId::ConfigGet));
    FillTimeSync(t.rows, Section(session, QStringLiteral("NetWork.DigTimeSyn"), MsgId::ConfigGet));
    FillDecodeParams(t.rows,
                     Section(session, QStringLiteral("Media.DecodeParam"), MsgId::ConfigGet));
    return t;
}

ChannelWrite BuildChannelWrite(const QList<ChannelRow>& rows, const QString& firstDelay,
                               const QString& firstSynchTime,
                               const std::function<void()>& eachRow) {
    ChannelWrite w;
    QStringList remote, decode, time;
    for (const ChannelRow& r : rows) {
        if (r.Configured()) {
            remote << RemoteDeviceElement(r);
            ++w.configured;
        } else {
            remote << EmptyElement;
            ++w.removed;
        }
        decode << QStringLiteral("{ \"deleyTimeMs\" : ") +
                      (r.delay.isEmpty() ? firstDelay : r.delay) + QStringLiteral(" }");
        time << QStringLiteral("{ \"TimeSyn\" : \"") +
                    (r.synchTime.isEmpty() ? firstSynchTime : r.synchTime) + QStringLiteral("\" }");
        if (eachRow)
            eachRow();
    }
    const QString sep = QStringLiteral(", ");
    w.remoteDevices =
        QStringLiteral("\"NetWork.RemoteDeviceV3\" : [ ") + remote.join(sep) + QStringLiteral(" ]");
    w.decodeParams =
        QStringLiteral("\"Media.DecodeParam\" : [ ") + decode.join(sep) + QStringLiteral(" ]");
    w.timeSync =
        QStringLiteral("\"NetWork.DigTimeSyn\" : [ ") + time.join(sep) + QStringLiteral(" ]");
    return w;
}

QString WriteChannelTable(DeviceSession& session, const ChannelWrite& write) {
    // Only the last reply is judged, as the recorder applies the three together.
    session.SetSection(QStringLiteral("NetWork.RemoteDeviceV3"), write.remoteDevices);
    session.SetSection(QStringLiteral("NetWork.DigTimeSyn"), write.timeSync);
    return session.SetSection(QStringLiteral("Media.DecodeParam"), write.decodeParams);
}

QString ChannelSummaryText(int configured, int removed) {
    return QStringLiteral("Настроено цифровых каналов: ") + QString::number(configured) +
           QStringLiteral(", удалено: ") + QString::number(removed);
}

QString MaskedPassword(const QString& password) {
    return password.isEmpty() ? QString() : QStringLiteral("********");
}
