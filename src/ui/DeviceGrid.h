#pragma once

#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>

// The device table, a view of the device list: a click on a cell first asks the selector
// (column, row in the table's own numbering where row 0 is the header) whether the cell
// may become current; cells are painted by the delegate below.
class DeviceGrid : public QTableView {
    Q_OBJECT
public:
    using Selector = std::function<bool(int column, int row)>;
    explicit DeviceGrid(QWidget* parent = nullptr);
    void SetSelector(Selector s) { m_selector = std::move(s); }

    // Row and column counts and the current cell, counted as the model's rows.
    int rowCount() const;
    int columnCount() const;
    int currentRow() const;
    void setCurrentCell(int row, int column);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    Selector m_selector;
};

// Paints a device row: a connected row black on lime, a selected row white on gray, the
// others black on the button face; column 1 is a check box.
class DeviceCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // `connected` tells whether a row is the one the session uses; `checked` its tick.
    DeviceCellDelegate(std::function<bool(int row)> connected, std::function<bool(int row)> checked,
                       QObject* parent)
        : QStyledItemDelegate(parent), m_connected(std::move(connected)),
          m_checked(std::move(checked)) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    std::function<bool(int)> m_connected;
    std::function<bool(int)> m_checked;
};
