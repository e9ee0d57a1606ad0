/*
 * Provides a table view that lets a selector veto clicks, and a delegate that paints cells from
 * two row callbacks. A click asks the selector with the row shifted by one, because the selector
 * counts the header as row 0. A refused click is swallowed, so the current cell stays. The
 * delegate picks a row's colours by connection first, then by selection, and draws column 1 as a
 * centred style check box.
 */
#include "ui/DeviceGrid.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

DeviceGrid::DeviceGrid(QWidget* parent) : QTableView(parent) {}

// Without a model every count is 0, and currentRow gives -1 when there is no valid current index.
int DeviceGrid::rowCount() const {
    return model() ? model()->rowCount() : 0;
}

int DeviceGrid::columnCount() const {
    return model() ? model()->columnCount() : 0;
}

int DeviceGrid::currentRow() const {
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

void DeviceGrid::setCurrentCell(int row, int column) {
    if (model())
        setCurrentIndex(model()->index(row, column));
}

void DeviceGrid::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // Model row 0 is asked as row 1. A click outside any cell always goes through.
    if (index.isValid() && m_selector && !m_selector(index.column(), index.row() + 1)) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void DeviceCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const int row = index.row();
    QColor back = option.palette.color(QPalette::Button);
    QColor fore = Qt::black;
    // Connection wins over selection, so a selected connected row stays lime.
    if (m_connected(row)) {
        back = QColor(0, 255, 0);
    } else if (option.state.testFlag(QStyle::State_Selected)) {
        back = Qt::gray;
        fore = Qt::white;
    } else if (index.column() == 2 && index.data(Qt::ToolTipRole).isValid()) {
        fore = QColor(176, 80, 0); // an address outside the PC's subnets
    }
    painter->save();
    painter->fillRect(option.rect, back);
    if (index.column() == 1) {
        QStyleOptionButton box;
        box.state = QStyle::State_Enabled | (m_checked(row) ? QStyle::State_On : QStyle::State_Off);
        const QSize size = QApplication::style()->sizeFromContents(QStyle::CT_CheckBox, &box, {});
        // The box is centred in the cell, moved one pixel right and down, and clipped to the cell
        // when it is larger than the cell.
        box.rect =
            QRect(option.rect.center() - QPoint(size.width() / 2, size.height() / 2) + QPoint(1, 1),
                  size)
                .intersected(option.rect);
        QApplication::style()->drawControl(QStyle::CE_CheckBox, &box, painter);
    } else {
        painter->setPen(fore);
        // The shown text is cut to its first 255 characters.
        const QString text = index.data().toString().left(255);
        painter->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    painter->restore();
}
