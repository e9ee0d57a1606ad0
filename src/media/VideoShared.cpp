/*
 * Implements the helpers around VideoShared: the per-session reset, packing a dragged panel
 * rectangle into one value and placing it back on the picture, the once-a-second statistics tick,
 * the focus and status texts, and the allocator calls that hand decoder memory back. The tick
 * reads and zeroes the counters the video thread adds to, and AdaptSobelPeriod then works from the
 * Fps and DecodeTime the tick has just stored.
 */
#include "media/VideoShared.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "media/MediaLibraryUse.h"

#include <QCoreApplication>

void VideoShared::ResetSession() {
    for (std::atomic<int>* v : {&Kbps, &Fps, &Gop, &FrameCount, &KeyFrameTicks, &DecodeTime,
                                &DecodeTimeSum, &SobelMin, &SobelValue, &SobelMax})
        v->store(0);
    ByteCount.store(0);
    SobelPeriod.store(5);
    ImagePending.store(false);
    RegionOnPanel.store(0);
}

namespace {
constexpr int RegionScale = 10000;
} // namespace

quint64 PackPanelRegion(const QRect& dragged, const QSize& panel) {
    const QRect r = dragged.normalized() & QRect(QPoint(0, 0), panel);
    if (r.isEmpty())
        return 0;
    const auto scaled = [](int v, int size) {
        // Rounds to the nearest ten-thousandth, so each edge lies in 0..10000 and fits 16 bits;
        // left 160 on a 640-wide panel gives (1600000 + 320) / 640 = 2500.
        return quint64((qint64(v) * RegionScale + size / 2) / size);
    };
    return scaled(r.left(), panel.width()) | scaled(r.top(), panel.height()) << 16 |
           scaled(r.left() + r.width(), panel.width()) << 32 |
           scaled(r.top() + r.height(), panel.height()) << 48;
}

// Packed 0 stands for the whole picture; a clipped region with area always has a nonzero right or
// bottom edge, so it never packs to 0.
FocusRegion PictureRegion(quint64 packed, const ViewRect& source) {
    if (packed == 0)
        return {};
    const auto edge = [packed](int shift) { return qint64((packed >> shift) & 0xFFFF); };
    const auto at = [](qint64 edge, int size) {
        return int((edge * size + RegionScale / 2) / RegionScale);
    };
    // Edge 2500 on a source 1280 wide at x 0 gives (2500 * 1280 + 5000) / 10000 = 320.
    const int left = source.x + at(edge(0), source.w);
    const int top = source.y + at(edge(16), source.h);
    const int right = source.x + at(edge(32), source.w);
    const int bottom = source.y + at(edge(48), source.h);
    // Rounding can shrink a thin region to no width or height; it then falls back to the whole
    // picture.
    if (right <= left || bottom <= top)
        return {};
    return {left, top, right - left, bottom - top};
}

void StatisticsTick(VideoShared& s, bool sobel) {
    const int fps = s.FrameCount.exchange(0);
    s.Fps.store(fps);
    s.Kbps.store(int(s.ByteCount.exchange(0) * 8 / 1024));
    const int sum = s.DecodeTimeSum.exchange(0);
    // A second with no pictures keeps the previous average rather than dividing by zero.
    if (fps != 0)
        s.DecodeTime.store(sum / fps);
    s.KeyFrameTicks.fetch_add(1);
    if (fps != 0 && sobel)
        AdaptSobelPeriod(s);
}

void AdaptSobelPeriod(VideoShared& s) {
    const int fps = s.Fps.load();
    if (fps == 0)
        return;
    const int t = 1000 / fps;
    const int decode = s.DecodeTime.load();
    const int period = s.SobelPeriod.load();
    // At 25 fps t is 40: a decode time of 30 (30 + 7 = 37) lowers the period by one, down to 0,
    // and 36 (36 + 9 = 45) raises it, up to 30.
    if (t >= decode + decode / 4)
        s.SobelPeriod.store(period > 0 ? period - 1 : 0);
    else
        s.SobelPeriod.store(period < 30 ? period + 1 : 30);
}

void TakeSobelValue(VideoShared& s, int value, int focusTrack) {
    s.SobelValue.store(value);
    if (value > s.SobelMax.load())
        s.SobelMax.store(value);
    // The lower end is the best value so far times a tenth of the track position: track 5 with a
    // best of 800 gives 400.
    s.SobelMin.store(int(qint64(s.SobelMax.load()) * focusTrack / 10));
}

QString FocusLabelText(int min, int value, int max) {
    // A value equal to the best is bracketed last even if it also equals the lower end.
    if (value == max)
        return QStringLiteral("%1 . . . %2 . . . [%3]").arg(min).arg(max).arg(value);
    if (min >= value)
        return QStringLiteral("[%1] . . . %2 . . . %3").arg(value).arg(min).arg(max);
    return QStringLiteral("%1 . . . [%2] . . . %3").arg(min).arg(value).arg(max);
}

QString FocusPrecisionText(int position) {
    return QCoreApplication::translate("Video", "Точность: %1%").arg(position * 10);
}

QString VideoStatusText(const QString& codec, int width, int height, int kbps, int fps, int gop,
                        int decodeTime, int zoom) {
    return QStringLiteral("%1, %2 x %3, %4 kbps, FPS: %5, GOP: %6, Decode: %7 ms, Zoom: x%8")
        .arg(codec)
        .arg(width)
        .arg(height)
        .arg(kbps)
        .arg(fps)
        .arg(gop)
        .arg(decodeTime)
        .arg(zoom);
}

bool VideoStatusLate(int fps, int decodeTime) {
    return fps != 0 && 1000 / fps < decodeTime;
}

void KeepFreedMemorySmall() {
#ifdef __GLIBC__
    // Also ends the allocator's habit of raising its thresholds after large frees.
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
#endif
}

void ReturnFreedMemory() {
    // Closing the libraries first frees their memory, so the trim that follows can hand it back
    // too.
    CloseUnusedMediaLibraries();
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}
