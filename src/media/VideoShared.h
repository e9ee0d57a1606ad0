#pragma once

#include "media/FocusMeasure.h"
#include "media/ZoomPan.h"

#include <QRect>
#include <QString>

#include <atomic>

// The figures the video thread and the window share without a lock: each is one integer
// written by one side and read or zeroed by the other; a lost increment only blurs a
// per-second estimate.
struct VideoShared {
    std::atomic<bool> PhotoRequested{false};
    std::atomic<int> FrameCount{0};    // pictures drawn since the last tick
    std::atomic<qint64> ByteCount{0};  // bytes of decoded packets since the last tick
    std::atomic<int> DecodeTimeSum{0}; // ms from decode start to present, summed
    std::atomic<int> KeyFrameTicks{0}; // ticks since the last key frame
    std::atomic<int> Fps{0};
    std::atomic<int> Kbps{0};
    std::atomic<int> Gop{0};
    std::atomic<int> DecodeTime{0}; // average ms per drawn picture in the last second
    std::atomic<int> SobelPeriod{5};
    std::atomic<int> SobelValue{0};
    std::atomic<int> SobelMin{0};
    std::atomic<int> SobelMax{0};

    // Mirrors of the window's controls, kept current by the window.
    std::atomic<bool> Sobel{false}; // the "Focus" check box
    std::atomic<int> FocusTrack{5}; // the precision track bar
    std::atomic<bool> PanelFocused{false};

    // The mouse over the video panel (the window sees it; the thread applies it).
    std::atomic<bool> Pressed{false};
    std::atomic<int> PressX{0};
    std::atomic<int> PressY{0};
    std::atomic<int> MouseX{0};
    std::atomic<int> MouseY{0};
    std::atomic<int> WheelSteps{0}; // wheel notches up (positive) or down not yet applied
    // The focus region dragged on the panel (PackPanelRegion); 0: the whole picture. The
    // thread places a new one on the picture as the panel shows it at that moment.
    std::atomic<quint64> RegionOnPanel{0};

    // The panel's size in pixels, and whether a drawn image waits for the window (the
    // image mode, where the window paints what the thread drew).
    std::atomic<int> PanelWidth{0};
    std::atomic<int> PanelHeight{0};
    std::atomic<bool> ImagePending{false};

    // The reset at the start of every video session.
    void ResetSession();
};

// A rectangle dragged on a panel of `panel` size, packed into one value: its edges in
// ten-thousandths of the panel's width and height. 0 (the whole picture) for a rectangle
// with no area inside the panel.
quint64 PackPanelRegion(const QRect& dragged, const QSize& panel);
// Where a packed panel region lies on the picture while the panel shows `source` of it.
FocusRegion PictureRegion(quint64 packed, const ViewRect& source);

// The once-a-second statistics tick; `sobel` is whether the focus mode is on.
void StatisticsTick(VideoShared& s, bool sobel);

// Moves `SobelPeriod` one step so the measure runs as often as the time between shown
// pictures allows (called by the tick when there were pictures and the focus mode is on).
void AdaptSobelPeriod(VideoShared& s);

// Takes a new sharpness value: the best so far and the bar's lower end follow it.
void TakeSobelValue(VideoShared& s, int value, int focusTrack);

// The focus label: the current value in brackets, placed by how it compares.
QString FocusLabelText(int min, int value, int max);

// "Точность: 50%" for position 5.
QString FocusPrecisionText(int position);

// The video status line.
QString VideoStatusText(const QString& codec, int width, int height, int kbps, int fps, int gop,
                        int decodeTime, int zoom);
// Red when the pictures take longer to decode than the stream gives them.
bool VideoStatusLate(int fps, int decodeTime);

// Makes the allocator give freed memory back as it goes rather than keep it: the decoder's
// picture buffers are large, and the pools of the threads that freed them otherwise keep
// megabytes that no later trim reaches. Called before the video starts.
void KeepFreedMemorySmall();

// Gives the memory the video used back to the system once it ended: closes the decoder and
// drawing libraries (CloseUnusedMediaLibraries) and empties the allocator's per-thread
// pools, where the decoder's picture buffers land and which it otherwise keeps for the next
// video.
void ReturnFreedMemory();
