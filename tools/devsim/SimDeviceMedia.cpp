// The live-video monitor (claim, then start: the connection carries the stream) and the
// JPEG snapshot.
#include "SimDevice.h"

#include "Frame.h"
#include "RetCodes.h"

namespace devsim {

namespace {

const JValue* Member(const JValue* v, const char* name) {
    return v ? v->member(QString::fromLatin1(name)) : nullptr;
}

// The channel a request names, or -1 when it is missing or not one of the device's.
int ChannelOf(const JValue* holder, int channels) {
    const JValue* c = Member(holder, "Channel");
    bool ok = false;
    const int channel = c ? c->scalarText().toInt(&ok) : -1;
    return ok && channel >= 0 && channel < channels ? channel : -1;
}

} // namespace

Answer SimDevice::monitor(const Request& r, const JValue& body, const QString& name,
                          quint32 session) {
    const JValue* op = body.member(QStringLiteral("OPMonitor"));
    const JValue* action = Member(op, "Action");
    const JValue* parameter = Member(op, "Parameter");
    const JValue* type = Member(parameter, "StreamType");
    const QString streamType = type ? type->scalarText() : QString();
    const bool known = streamType == QLatin1String("Main") || streamType == QLatin1String("Extra1");
    if (!action || !known || ChannelOf(parameter, m_setup.channels) < 0)
        return reply(r, name, r.id == Msg::MonitorClaim ? RetNoConfig : RetBadFormat, session);
    if (r.id == Msg::MonitorClaim)
        return reply(r, name, RetOk, session);

    Answer a; // the start has no reply: the stream is the answer
    a.name = name;
    a.session = session;
    QString error;
    const bool main = streamType == QLatin1String("Main");
    a.stream = m_setup.videoFile.isEmpty()
                   ? SyntheticStream(m_setup.video, main ? MainWidth : SubWidth,
                                     main ? MainHeight : SubHeight, &error, m_setup.focusSweep)
                   : FileStream(m_setup.videoFile, &error);
    a.note = a.stream ? QStringLiteral("streaming %1 %2x%3")
                            .arg(a.stream->codec)
                            .arg(a.stream->width)
                            .arg(a.stream->height)
                      : error;
    return a;
}

Answer SimDevice::snapshot(const Request& r, const JValue& body, const QString& name,
                           quint32 session) {
    const int channel = ChannelOf(body.member(QStringLiteral("OPSNAP")), m_setup.channels);
    if (channel < 0)
        return reply(r, name, RetNoConfig, session);
    QString error;
    const QByteArray jpeg = SnapshotJpeg(MainWidth, MainHeight, SnapshotPicture(channel), &error);
    if (jpeg.isEmpty())
        return reply(r, name, RetBadFormat, session);
    Answer a;
    a.reply = true;
    a.id = quint16(r.id + 1);
    a.session = session;
    a.name = name;
    a.payload = jpeg; // a successful snapshot is the picture itself, with no "Ret"
    a.note = QStringLiteral("JPEG %1 bytes").arg(jpeg.size());
    return a;
}

} // namespace devsim
