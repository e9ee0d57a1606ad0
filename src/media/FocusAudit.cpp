/*
 * A fleet operation that only reads. For each device it opens a video connection from the device's
 * address and login, runs the decode pipeline for the set seconds, and measures every picture. It
 * records codec, size, picture count and the values in the device's extra. A failure to connect or
 * read, or a stream with no picture, fails the step; the error text is also stored in extra, along
 * with the values gathered before the failure.
 */
#include "media/FocusAudit.h"

#include "media/DecodePipeline.h"
#include "protocol/Errors.h"
#include "protocol/PasswordHash.h"

#include <QElapsedTimer>
#include <QJsonArray>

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
        // The video connection takes the password's hash, not the password itself.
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
            DecodePipeline pipeline;
            pipeline.SetRegion(m_settings.region);
            pipeline.Open(target);
            d.Step(QStringLiteral("watch"));
            QElapsedTimer clock;
            clock.start();
            // Seconds become milliseconds, so 5 gives 5000; the stop hook compares this with the
            // elapsed time before each packet.
            const qint64 until = qint64(m_settings.seconds * 1000);
            PipelineHooks hooks;
            // Cancellation also ends the run, so a cancelled device stops being watched without
            // waiting for the time to pass.
            hooks.stop = [&] { return d.Cancelled() || clock.elapsed() >= until; };
            hooks.picture = [&](const PipelinePicture& p) { values << pipeline.Measure(p.frame); };
            const auto describe = [&] {
                codec = pipeline.Decoder().CodecName();
                width = pipeline.Decoder().Width();
                height = pipeline.Decoder().Height();
            };
            try {
                // With drain set, pictures the decoder still holds back are measured even when the
                // connection breaks.
                pipeline.Run(hooks, true);
            } catch (const std::exception&) {
                describe(); // the pictures before the break count
                throw;
            }
            describe();
            pipeline.Close();
            // A stream that never gave a picture (stalled, or nothing that decodes) has
            // nothing in focus to show.
            if (values.isEmpty() && !d.Cancelled())
                error =
                    QStringLiteral("no picture decoded in %1 s of video").arg(m_settings.seconds);
        } catch (const std::exception& e) {
            // Any std::exception from connecting or reading becomes the error, while the codec,
            // size and values found so far are kept.
            error = ErrorText(e);
        }
        // This is reached only after the pipeline declared inside the try has been destroyed, so
        // the video connection is already closed.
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
