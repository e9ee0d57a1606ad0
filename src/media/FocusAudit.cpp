#include "media/FocusAudit.h"

#include "media/FocusMeasure.h"
#include "media/MonitorConnection.h"
#include "media/VideoDecoder.h"
#include "protocol/Errors.h"
#include "protocol/PasswordHash.h"

#include <QElapsedTimer>
#include <QJsonArray>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

class FocusAudit : public FleetOperation {
public:
    explicit FocusAudit(FocusAuditSettings settings) : m_settings(std::move(settings)) {}
    QString Name() const override { return QStringLiteral("focus"); }
    bool Changes() const override { return false; }
    bool LogsIn() const override { return false; } // the video connection logs in itself
    uint StackBytes() const override { return 0; } // the decoder's own needs

    FleetStep Change(FleetDevice& d) override {
        MonitorTarget target;
        target.host = d.Target().host;
        target.port = d.Target().port;
        target.user = d.Login().user;
        target.passHash = PasswordHash(d.Login().password);
        target.connectTimeout = d.Login().connectTimeoutMs;
        target.readTimeout = d.Login().readTimeoutMs;
        target.channel = m_settings.channel;
        target.streamType = m_settings.streamType;

        QList<int> values;
        QString codec;
        int width = 0;
        int height = 0;
        QString error;
        try {
            d.Step(QStringLiteral("connect"));
            MonitorConnection connection;
            connection.Open(target);
            d.Step(QStringLiteral("watch"));
            VideoDecoder decoder;
            decoder.Open();
            FocusWork work;
            const auto measure = [&](const AVFrame* picture, int) {
                values << FocusMeasure(picture->data[0], picture->linesize[0], picture->height,
                                       work);
            };
            QElapsedTimer clock;
            clock.start();
            const qint64 until = qint64(m_settings.seconds * 1000);
            const auto due = [&] { return d.Cancelled() || clock.elapsed() >= until; };
            while (!due()) {
                const QByteArray payload = connection.ReadPacket(due);
                decoder.Feed(payload.constData(), payload.size(), measure);
            }
            decoder.Flush(measure);
            codec = decoder.CodecName();
            width = decoder.Width();
            height = decoder.Height();
            connection.Close();
            // A stream that never gave a picture (stalled, or nothing that decodes) has
            // nothing in focus to show.
            if (values.isEmpty() && !d.Cancelled())
                error =
                    QStringLiteral("no picture decoded in %1 s of video").arg(m_settings.seconds);
        } catch (const std::exception& e) {
            error = ErrorText(e);
        }
        d.CheckCancel();
        QJsonArray focus;
        for (int v : values)
            focus.append(v);
        QJsonObject& extra = d.Extra();
        extra.insert(QStringLiteral("codec"), codec);
        extra.insert(QStringLiteral("width"), width);
        extra.insert(QStringLiteral("height"), height);
        extra.insert(QStringLiteral("frames"), int(values.size()));
        extra.insert(QStringLiteral("focus"), focus);
        if (!error.isEmpty()) {
            extra.insert(QStringLiteral("error"), error);
            return FleetStep::Failure(error);
        }
        return FleetStep::Done(QString::number(values.size()) + QStringLiteral(" frames"),
                               QString());
    }

private:
    FocusAuditSettings m_settings;
};

} // namespace

std::unique_ptr<FleetOperation> FocusAuditOperation(const FocusAuditSettings& settings) {
    return std::make_unique<FocusAudit>(settings);
}
