/*
 * Attaches a filter to the widget that catches left-button double clicks. The filter is parented
 * to the widget, so it lives as long as the widget. It first lets the widget handle the event,
 * then runs the handler, and returns true so the event is not delivered a second time.
 */
#include "ui/DoubleClick.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

namespace {

class DoubleClickFilter : public QObject {
public:
    DoubleClickFilter(std::function<void()> handler, QObject* parent)
        : QObject(parent), m_handler(std::move(handler)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonDblClick &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // The control selects a word on a double click; the handler's text wins.
            watched->event(event);
            m_handler();
            return true;
        }
        // Every other event passes through unchanged.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_handler;
};

} // namespace

void OnDoubleClick(QWidget* w, std::function<void()> handler) {
    w->installEventFilter(new DoubleClickFilter(std::move(handler), w));
}
