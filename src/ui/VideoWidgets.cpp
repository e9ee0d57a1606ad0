/*
 * Lets a video panel be drawn two ways: by another thread into a native window that Qt leaves
 * alone, or, after UseImages, by Qt from pixel buffers handed to ShowImage. Input never drives the
 * picture here. Presses, moves, wheel steps, focus and the panel's size are written into the
 * VideoShared figures for the drawing side to read. In Sobel mode a left-button drag or double
 * click instead sets or clears the packed region and emits regionChanged. GradientBar is a
 * separate bar whose red-to-green fill follows its position between minimum and maximum.
 */
#include "ui/VideoWidgets.h"

#include "media/VideoShared.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

VideoPanelWidget::VideoPanelWidget(VideoShared& shared, QWidget* parent)
    : QWidget(parent), m_shared(shared) {
    // Native window, no background, paint on screen and updates off together keep Qt from painting
    // over what is drawn into the window. UseImages undoes the first, third and fourth of these.
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setUpdatesEnabled(false);
    // Focus comes only from a click, and wheelEvent zooms only while the panel holds it.
    setFocusPolicy(Qt::ClickFocus);
}

QPaintEngine* VideoPanelWidget::paintEngine() const {
    // A null engine together with WA_PaintOnScreen tells Qt the widget paints itself. In image
    // mode the usual engine lets paintEvent use QPainter.
    return m_images ? QWidget::paintEngine() : nullptr;
}

void VideoPanelWidget::UseImages() {
    m_images = true;
    setAttribute(Qt::WA_NativeWindow, false);
    setAttribute(Qt::WA_PaintOnScreen, false);
    setUpdatesEnabled(true);
}

void VideoPanelWidget::ShowImage(const QByteArray& pixels, int width, int height) {
    m_pixels = pixels;
    // QImage built over a raw pointer does not copy the bytes, so m_pixels must hold them as long
    // as m_image exists. The stride is 4 bytes a pixel, so a 640-wide picture has 2560 bytes a
    // line.
    m_image = QImage(reinterpret_cast<const uchar*>(m_pixels.constData()), width, height, width * 4,
                     QImage::Format_RGB32);
    m_image.setDevicePixelRatio(devicePixelRatioF());
    // Cleared once the picture is taken over, so the next one may be handed in.
    m_shared.ImagePending = false;
    update();
}

void VideoPanelWidget::paintEvent(QPaintEvent*) {
    if (!m_images)
        return;
    QPainter painter(this);
    if (m_image.isNull())
        painter.fillRect(rect(), Qt::black);
    else
        painter.drawImage(rect(), m_image);
}

void VideoPanelWidget::resizeEvent(QResizeEvent*) {
    const qreal ratio = devicePixelRatioF();
    // Sizes are in device pixels: an 800x600 panel at ratio 1.5 reports 1200x900.
    m_shared.PanelWidth = qRound(width() * ratio);
    m_shared.PanelHeight = qRound(height() * ratio);
    emit resized();
}

namespace {
// A drag shorter than this (each way) is a click, not a region.
constexpr int MinRegionDrag = 4;
} // namespace

void VideoPanelWidget::mousePressEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    // In Sobel mode the left button starts a region drag, kept here and never reported as a press.
    // Other buttons fall through to the shared press figures.
    if (m_shared.Sobel.load() && e->button() == Qt::LeftButton) {
        m_dragging = true;
        m_dragFrom = p;
        setFocus(Qt::MouseFocusReason);
        return;
    }
    m_shared.PressX = p.x();
    m_shared.PressY = p.y();
    m_shared.MouseX = p.x();
    m_shared.MouseY = p.y();
    m_shared.Pressed = true;
    setFocus(Qt::MouseFocusReason);
}

void VideoPanelWidget::mouseReleaseEvent(QMouseEvent* e) {
    if (m_dragging && e->button() == Qt::LeftButton) {
        m_dragging = false;
        const QRect dragged = QRect(m_dragFrom, e->position().toPoint()).normalized();
        // QRect counts both end points, so points 3 apart already give 4. A smaller drag leaves
        // the old region as it was.
        if (dragged.width() >= MinRegionDrag && dragged.height() >= MinRegionDrag) {
            m_shared.RegionOnPanel = PackPanelRegion(dragged, size());
            emit regionChanged();
        }
        // Returning keeps the release from clearing Pressed, which the drag never set.
        return;
    }
    m_shared.Pressed = false;
}

void VideoPanelWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    if (!m_shared.Sobel.load() || e->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    m_shared.RegionOnPanel = 0;
    emit regionChanged();
}

void VideoPanelWidget::mouseMoveEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    m_shared.MouseX = p.x();
    m_shared.MouseY = p.y();
}

void VideoPanelWidget::wheelEvent(QWheelEvent* e) {
    // The wheel zooms only while the panel has the input focus.
    if (!hasFocus() || e->angleDelta().y() == 0)
        return;
    // Each event counts as one step, whatever its size: a 120-unit notch and a 15-unit touchpad
    // nudge both add 1.
    m_shared.WheelSteps += e->angleDelta().y() > 0 ? 1 : -1;
    e->accept();
}

void VideoPanelWidget::focusInEvent(QFocusEvent*) {
    m_shared.PanelFocused = true;
}

void VideoPanelWidget::focusOutEvent(QFocusEvent*) {
    m_shared.PanelFocused = false;
}

GradientBar::GradientBar(QWidget* parent) : QWidget(parent) {}

void GradientBar::setMaximum(int v) {
    m_max = v;
    update();
}

void GradientBar::setMinimum(int v) {
    m_min = v;
    update();
}

void GradientBar::setPosition(int v) {
    m_position = v;
    update();
}

void GradientBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window).darker(130));
    const int span = m_max - m_min;
    // With no span, the bar is filled only once the position reaches the maximum. For example,
    // with min and max both 100, a position of 50 leaves it empty and 100 fills it.
    if (span <= 0 && m_position < m_max)
        return;
    // With min 0 and max 200, a position of 50 gives 0.25 and 300 is clamped to 1.
    const double part = span <= 0 ? 1.0 : qBound(0.0, double(m_position - m_min) / span, 1.0);
    QLinearGradient g(0, 0, width(), 0);
    g.setColorAt(0, Qt::red);
    g.setColorAt(1, Qt::green);
    p.fillRect(QRect(0, 0, int(width() * part), height()), g);
}
