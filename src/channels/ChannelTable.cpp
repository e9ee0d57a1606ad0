/*
 * Reads a recorder's digital-channel table into rows the editor can change, and turns edited rows
 * back into the three configuration arrays the recorder takes. ReadChannelTable asks for the
 * offered decode delays and for three configuration sections. The Fill readers cut each section's
 * array text into one line per element and copy the fields into the row at the same index, so row
 * i stands for channel i+1 in every section. Values that do not parse are left out and noted in
 * `problems`. BuildChannelWrite checks the configured rows and builds the array texts by
 * concatenation. WriteChannelTable then sends them in a fixed order and collects the refusals.
 */
#include "channels/ChannelTable.h"

#include "protocol/DeviceText.h"
#include "protocol/Errors.h"
#include "protocol/JsonText.h"
#include "protocol/Packet.h"
#include "protocol/RetCode.h"
#include "session/DeviceSession.h"

#include <QRegularExpression>

#include <optional>

namespace {

// Reads `key` through JsonField with its other arguments empty. The readers here pass one array
// element's line at a time, which is what ties each value to its row.
QString Key(const QString& text, const char* key) {
    return JsonField(text, QString(), QString(), QString::fromLatin1(key), QString());
}

// The lines of a text broken after each `separator`, leading spaces dropped.
QStringList Pieces(QString text, const QString& separator, const QString& replacement) {
    // Putting a line break after each separator lets TextLines give one piece per element. With
    // "}," turned into "},\r\n", the text "{a},{b}" becomes "{a}," and "{b}"; with "," turned into
    // "\r\n", the comma itself is dropped.
    text.replace(separator, replacement);
    QStringList lines = TextLines(text);
    for (QString& line : lines) {
        // Only leading spaces are stripped, not tabs. Elements joined by ", " leave one space at
        // the start of every piece after the first.
        qsizetype i = 0;
        while (i < line.size() && line.at(i) == u' ')
            ++i;
        line.remove(0, i);
    }
    return lines;
}

// Sends a named request for `name` and takes the value stored under that same name in the reply:
// the section's array text.
QString Section(DeviceSession& session, const QString& name, const char* idText) {
    const QString reply = session.NamedRequest(name, QString::fromLatin1(idText));
    return JsonField(reply, name, QString(), QString(), QString());
}

// The element written for a row with no assigned camera: disabled, no decoder, connection id zero.
// Each such row adds one to `removed`.
const QString EmptyElement = QStringLiteral(
    "{ \"ConnType\" : \"SINGLE\", \"Decoder\" : null, \"EnCheckTime\" : true, \"Enable\" : false, "
    "\"SingleConnId\" : \"0x00000000\", \"SynchResolution\" : false, \"TourIntv\" : 10 }");

// Where a value of channel `row` (from 0) stands, for the messages.
QString Where(qsizetype row, const char* field) {
    // Rows count from 0 but messages count channels from 1, so row 0 gives "channel 1, Channel".
    return QStringLiteral("channel %1, %2").arg(row + 1).arg(QLatin1String(field));
}

// A number the recorder sent, or nothing when it is none; qint64 so that a neighbour
// of the largest 32-bit value cannot overflow in the caller's arithmetic.
std::optional<qint64> DeviceNumber(const QString& text) {
    // ValueToInt raises ConversionError for text that is no number. Catching it here turns the
    // failure into an empty optional, so a reader can note the value and go on with the next item.
    try {
        return qint64(ValueToInt(text));
    } catch (const ConversionError&) {
        return std::nullopt;
    }
}

// A configured row's port and camera channel, checked before anything goes out.
void CheckRow(qsizetype row, const ChannelRow& r) {
    // Raises before BuildChannelWrite adds the row's element, so one bad row ends the whole build
    // and no arrays are returned.
    const QString channel = QString::number(row + 1);
    if (!IsPortText(r.port))
        throw InputError(
            QCoreApplication::translate("Channels", "Канал %1: неверный номер порта: «%2»")
                .arg(channel, r.port));
    if (!IsChannelNumber(r.channel))
        throw InputError(
            QCoreApplication::translate("Channels", "Канал %1: неверный номер канала камеры: «%2»")
                .arg(channel, r.channel));
}

// The cell's camera channel goes out counting from 0, so cell "1" is written as "Channel" : 0.
// EnCheckTime is true for every time mode except "OFF".
QString RemoteDeviceElement(const ChannelRow& r) {
    // Checked: 1 to MaxChannels.
    const int channel = r.channel.toInt() - 1;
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

const QString& ChannelNumberPattern() {
    // Matches 1–999 without a leading zero, 1000–1019, and 1020–1024, which is exactly 1 to
    // MaxChannels. "0", "01" and "1025" all fail.
    static const QString pattern = QStringLiteral("(?:[1-9][0-9]{0,2}|10[01][0-9]|102[0-4])");
    return pattern;
}

bool IsChannelNumber(const QString& text) {
    // The anchored pattern must match the whole cell, so "12a" fails. The expression is compiled
    // once and then reused.
    static const QRegularExpression re(QRegularExpression::anchoredPattern(ChannelNumberPattern()));
    return re.match(text).hasMatch();
}

// Only a non-number or a count above MaxChannels raises. A negative count becomes 0, so "-3" gives
// 0 and "1024" gives 1024.
int ChannelCount(const QString& channelNum) {
    const std::optional<qint64> n = DeviceNumber(channelNum);
    if (!n || *n > MaxChannels)
        throw ConversionError(QStringLiteral("ChannelNum '%1' is not a channel count (at most %2)")
                                  .arg(channelNum)
                                  .arg(MaxChannels));
    return int(qMax<qint64>(*n, 0));
}

// The password is not required, so a camera with an empty password still counts as configured.
bool ChannelRow::Configured() const {
    return !ip.isEmpty() && !port.isEmpty() && !user.isEmpty() && !synchRes.isEmpty() &&
           !synchTime.isEmpty() && !delay.isEmpty() && !channel.isEmpty();
}

QStringList ChannelRow::Cells() const {
    return {ip, port, user, password, synchRes, synchTime, delay, channel};
}

// Cells missing at the end read as empty strings, so a short list gives an unconfigured row
// instead of reading past the list.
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

// Each item must be a number of 0 or more and is written back in decimal. Any other item is
// dropped and noted with its position counted from 1; for example, "-5" as the third item is noted
// as item 3.
QStringList DecodeDelaysFrom(const QString& reply, QStringList* problems) {
    QStringList out;
    const QStringList items = JsonListToStrings(Key(reply, "DecodeDeleyTime"));
    for (qsizetype i = 0; i < items.size(); ++i) {
        const std::optional<qint64> delay = DeviceNumber(items[i]);
        if (delay && *delay >= 0)
            out << QString::number(*delay);
        else if (problems)
            *problems << QStringLiteral("DecodeDeleyTime, item %1: '%2' is not a delay")
                             .arg(i + 1)
                             .arg(items[i]);
    }
    return out;
}

// Element i fills rows[i]. Elements beyond the rows are ignored, and rows beyond the elements are
// left unchanged. An element without IPAddress or SynchResolution leaves its row untouched, and
// its empty ip then makes the time-sync and decode readers skip that row as well.
void FillRemoteDevices(QList<ChannelRow>& rows, const QString& object, QStringList* problems) {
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
        // The recorder's false shows as "Yes" and any other value as "No"; RemoteDeviceElement
        // turns it back.
        r.synchRes = synch == QLatin1String("false") ? QStringLiteral("Yes") : QStringLiteral("No");
        // The recorder counts from 0 (no value reads as -1: channel 0, as the recorder had it).
        const QString channel = Key(line, "Channel");
        const std::optional<qint64> n = DeviceNumber(channel);
        // Accepts -1 to 1023 and adds 1: recorder 0 gives cell "1", and 1023 gives "1024". Any
        // other value leaves the cell as it was, which is empty on a fresh table, so that row does
        // not count as configured.
        if (n && *n >= -1 && *n < MaxChannels)
            r.channel = QString::number(*n + 1);
        else if (problems)
            *problems << Where(i, "Channel") +
                             QStringLiteral(": '%1' is not a camera channel").arg(channel);
    }
}

// Fills only rows that already have an address, so it must run after FillRemoteDevices. Splitting
// at every comma keeps the rows lined up only while each element holds a single field.
void FillTimeSync(QList<ChannelRow>& rows, const QString& object) {
    const QStringList lines = Pieces(object, QStringLiteral(","), QStringLiteral("\r\n"));
    for (qsizetype j = 0; j < lines.size() && j < rows.size(); ++j)
        if (!rows[j].ip.isEmpty())
            rows[j].synchTime = Key(lines[j], "TimeSyn");
}

// Same rule as FillTimeSync: one field per element, and only rows with an address are filled.
void FillDecodeParams(QList<ChannelRow>& rows, const QString& object) {
    const QStringList lines = Pieces(object, QStringLiteral(","), QStringLiteral("\r\n"));
    for (qsizetype k = 0; k < lines.size() && k < rows.size(); ++k)
        if (!rows[k].ip.isEmpty())
            rows[k].delay = Key(lines[k], "deleyTimeMs");
}

// A negative count gives an empty row list. Remote devices are read first because the other two
// readers depend on the addresses it fills. An exchange error from any request propagates, and no
// partial table is returned.
ChannelTable ReadChannelTable(DeviceSession& session, int channels) {
    if (channels > MaxChannels)
        throw ConversionError(QStringLiteral("%1 channels: more than a recorder has (at most %2)")
                                  .arg(channels)
                                  .arg(MaxChannels));
    ChannelTable t;
    // The decode delays come from an Ability request; the three sections below come from
    // ConfigGet.
    t.decodeDelays = DecodeDelaysFrom(session.NamedRequest(QStringLiteral("DecodeDeleyTimePrame"),
                                                           QString::fromLatin1(MsgId::Ability)),
                                      &t.problems);
    // Rows start empty, so fields that no reader fills stay empty.
    t.rows.resize(qMax(channels, 0));
    FillRemoteDevices(t.rows,
                      Section(session, QStringLiteral("NetWork.RemoteDeviceV3"), MsgId::ConfigGet),
                      &t.problems);
    FillTimeSync(t.rows, Section(session, QStringLiteral("NetWork.DigTimeSyn"), MsgId::ConfigGet));
    FillDecodeParams(t.rows,
                     Section(session, QStringLiteral("Media.DecodeParam"), MsgId::ConfigGet));
    return t;
}

// Every row adds one element to each of the three arrays, configured or not, so the arrays keep
// the recorder's channel positions. When nothing is raised, configured plus removed equals
// rows.size().
ChannelWrite BuildChannelWrite(const QList<ChannelRow>& rows, const QString& firstDelay,
                               const QString& firstSynchTime,
                               const std::function<void()>& eachRow) {
    ChannelWrite w;
    QStringList remote, decode, time;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const ChannelRow& r = rows[i];
        if (r.Configured()) {
            // If this raises, `eachRow` has already run for every earlier row.
            CheckRow(i, r);
            remote << RemoteDeviceElement(r);
            ++w.configured;
        } else {
            remote << EmptyElement;
            ++w.removed;
        }
        // Delay and time are written for removed rows too. An empty delay cell with firstDelay "0"
        // writes { "deleyTimeMs" : 0 }. The delay goes in unquoted, as a number, while TimeSyn is
        // quoted.
        decode << QStringLiteral("{ \"deleyTimeMs\" : ") +
                      (r.delay.isEmpty() ? firstDelay : r.delay) + QStringLiteral(" }");
        time << QStringLiteral("{ \"TimeSyn\" : \"") +
                    (r.synchTime.isEmpty() ? firstSynchTime : r.synchTime) + QStringLiteral("\" }");
        if (eachRow)
            eachRow();
    }
    const QString sep = QStringLiteral(", ");
    // Each text has the form "name" : [ e1, e2, ... ] and is passed as a whole to SetSection.
    w.remoteDevices =
        QStringLiteral("\"NetWork.RemoteDeviceV3\" : [ ") + remote.join(sep) + QStringLiteral(" ]");
    w.decodeParams =
        QStringLiteral("\"Media.DecodeParam\" : [ ") + decode.join(sep) + QStringLiteral(" ]");
    w.timeSync =
        QStringLiteral("\"NetWork.DigTimeSyn\" : [ ") + time.join(sep) + QStringLiteral(" ]");
    return w;
}

QList<ChannelRefusal> WriteChannelTable(DeviceSession& session, const ChannelWrite& write) {
    // Remote devices go first, then time sync, then decode parameters; this differs from the field
    // order of ChannelWrite.
    const std::pair<QString, QString> sets[] = {
        {QStringLiteral("NetWork.RemoteDeviceV3"), write.remoteDevices},
        {QStringLiteral("NetWork.DigTimeSyn"), write.timeSync},
        {QStringLiteral("Media.DecodeParam"), write.decodeParams}};
    QList<ChannelRefusal> refused;
    // Every set is sent even after an earlier one is refused, so the result can name one to three
    // sections.
    for (const auto& [name, text] : sets) {
        const QString ret = session.SetSection(name, text);
        if (!IsSuccess(ret))
            refused << ChannelRefusal{name, ret};
    }
    return refused;
}

// Lines are joined by CRLF; no refusals give an empty text.
QString ChannelRefusalText(const QList<ChannelRefusal>& refusals) {
    QStringList lines;
    for (const ChannelRefusal& r : refusals)
        lines << QStringLiteral("Set ") + r.section + QStringLiteral(": ") + RefusalText(r.ret);
    return lines.join(QStringLiteral("\r\n"));
}

QString ChannelSummaryText(int configured, int removed) {
    return QCoreApplication::translate("Channels", "Настроено цифровых каналов: %1, удалено: %2")
        .arg(configured)
        .arg(removed);
}

// Always eight asterisks, so the password's length is not shown either. An empty password stays
// empty, so the cell shows that there is none.
QString MaskedPassword(const QString& password) {
    return password.isEmpty() ? QString() : QStringLiteral("********");
}
