// The video path of the live view on an elementary stream file, for timing against FFmpeg's
// own tools:
//   bench_video decode FILE                 parse + decode as the video thread does (one
//                                           thread), as fast as it goes
//   bench_video play FILE [WIDTH HEIGHT]    decode + upload + draw with the same SDL
//                                           renderer into an X window of that size, at
//                                           25 pictures a second, as the window shows it
// Prints the pictures and the process's CPU time in all and per picture.
#include "media/VideoDecoder.h"
#include "media/VideoOutput.h"
#include "media/ZoomPan.h"

#include <QByteArray>
#include <QFile>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

#ifdef TORVIN_HAVE_X11
#include <X11/Xlib.h>
#endif

extern "C" {
#include <libavutil/frame.h>
}

namespace {

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The stream arrives in pieces, as media packets do.
constexpr qsizetype Piece = 32 * 1024;

int Usage() {
    std::fprintf(stderr, "usage: bench_video decode FILE | play FILE [WIDTH HEIGHT]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return Usage();
    const QByteArray mode = argv[1];
    QFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "bench_video: cannot read %s\n", argv[2]);
        return 1;
    }
    const QByteArray stream = file.readAll();
    QuietMediaLog();
    VideoDecoder decoder;
    decoder.Open();
    int pictures = 0;
    const double start = CpuSeconds();

    if (mode == "decode") {
        const auto count = [&](const AVFrame*, int) { ++pictures; };
        for (qsizetype at = 0; at < stream.size(); at += Piece)
            decoder.Feed(stream.constData() + at, qMin(Piece, stream.size() - at), count);
        decoder.Flush(count);
    } else if (mode == "play") {
#ifdef TORVIN_HAVE_X11
        const int width = argc >= 5 ? atoi(argv[3]) : 1280;
        const int height = argc >= 5 ? atoi(argv[4]) : 720;
        Display* display = XOpenDisplay(nullptr);
        if (!display) {
            std::fprintf(stderr, "bench_video: no X display\n");
            return 1;
        }
        // A window of the window system's own, as the video panel is for SDL.
        const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0,
                                                  unsigned(width), unsigned(height), 0, 0, 0);
        XSelectInput(display, window, StructureNotifyMask);
        XMapWindow(display, window);
        for (XEvent e; XNextEvent(display, &e), e.type != MapNotify;) {
        }
        VideoOutput output;
        output.Open(quintptr(window));
        ZoomPan zoom;
        using Clock = std::chrono::steady_clock;
        const auto begin = Clock::now();
        const auto draw = [&](const AVFrame* p, int) {
            std::this_thread::sleep_until(begin + std::chrono::milliseconds(40) * pictures);
            output.PumpEvents();
            const ViewRect source = zoom.Source(p->width, p->height);
            output.UploadPicture(p);
            output.Draw(false, source, zoom, p->width);
            output.Present();
            ++pictures;
        };
        for (qsizetype at = 0; at < stream.size(); at += Piece)
            decoder.Feed(stream.constData() + at, qMin(Piece, stream.size() - at), draw);
        decoder.Flush(draw);
        std::fprintf(stderr, "renderer: %s\n", output.RendererName());
#else
        std::fprintf(stderr, "bench_video: built without X11\n");
        return 1;
#endif
    } else {
        return Usage();
    }
    const double cpu = CpuSeconds() - start;
    std::printf("%s %s: %d pictures (%s %dx%d), CPU %.3f s, %.3f ms per picture\n",
                mode.constData(), argv[2], pictures, qPrintable(decoder.CodecName()),
                decoder.Width(), decoder.Height(), cpu, pictures ? cpu * 1000 / pictures : 0.0);
    return pictures > 0 ? 0 : 1;
}
