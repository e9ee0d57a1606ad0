#pragma once

#include <QImage>
#include <QLabel>
#include <QWidget>

struct VideoShared;

// The panel the video thread draws into through SDL: a native window of its own that Qt
// never paints. The mouse reaches SDL no more (the toolkit keeps the presses), so the
// panel hands presses, moves and the wheel to the thread through the shared figures. In
// the focus mode the left button drags the region the focus is measured over (the right
// one still moves the zoomed window) and a double click goes back to the whole picture.
// Where SDL cannot draw into the toolkit's windows (Wayland, offscreen), the panel is an
// ordinary widget instead and paints the images the thread drew (UseImages, ShowImage).
class VideoPanelWidget : public QWidget {
    Q_OBJECT
public:
    VideoPanelWidget(VideoShared& shared, QWidget* parent = nullptr);
    QPaintEngine* paintEngine() const override;

    // Turns the panel into a painted one; before it is shown.
    void UseImages();
    bool UsesImages() const { return m_images; }
    // Paints the thread's picture from now on (see VideoOutput::OpenImage for the pixels)
    // and lets the thread hand over the next one.
    void ShowImage(const QByteArray& pixels, int width, int height);
    // What the panel shows in image mode (null before the first picture).
    const QImage& Image() const { return m_image; }

signals:
    void resized();
    // The focus region was dragged or given up (a double click).
    void regionChanged();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    VideoShared& m_shared;
    bool m_images = false;
    QByteArray m_pixels; // the image's memory
    QImage m_image;
    bool m_dragging = false; // a focus region
    QPoint m_dragFrom;
};

// A label that reports double clicks.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent*) override { emit doubleClicked(); }
};

// A progress bar filled with a gradient from red (minimum) to green (maximum).
class GradientBar : public QWidget {
    Q_OBJECT
public:
    explicit GradientBar(QWidget* parent = nullptr);
    void setMaximum(int v);
    void setMinimum(int v);
    void setPosition(int v);
    int maximum() const { return m_max; }
    int minimum() const { return m_min; }
    int position() const { return m_position; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int m_min = 0;
    int m_max = 100;
    int m_position = 0;
};
