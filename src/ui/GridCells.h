#pragma once

#include <QColor>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <functional>

class QTableView;

// How one cell is painted; an invalid background keeps the grid's own colours.
struct CellLook {
    QColor background;
    QColor text;
};

// Paints cells as the program's grids do: the cell filled, its text (at most 255
// characters) on one line at the top left. `look` decides the colours per cell.
class GridCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using Look = std::function<CellLook(int row, int column, bool selected)>;
    GridCellDelegate(Look look, QObject* parent)
        : QStyledItemDelegate(parent), m_look(std::move(look)) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    Look m_look;
};

// White on grey, the look of a selected cell in every grid.
CellLook SelectedLook();

// The header row of a grid, painted like its cells: filled, a grey frame, the text at
// the left. Black on silver unless told otherwise (a live listener's is lime).
class GridHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit GridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}
    void SetColours(const QColor& background, const QColor& text);
    // Pixels a text needs to show whole in a section.
    int TextWidth(const QString& text) const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    QColor m_background = QColor(Qt::lightGray);
    QColor m_text = QColor(Qt::black);
};

// Gives a grid that header, with fixed columns of the given widths and the 8-point font
// the widths are made for.
GridHeader* UseGridHeader(QTableView* view, const QList<int>& widths);

// Widens each column of a grid only as far as its header text and its values need in the
// grid's font to show whole; the designed widths stay the least. Returns the columns'
// total width.
int FitColumnsToTexts(QTableView* view, const QList<int>& designed);
// Fits the columns now and again whenever the grid's headers or values change (once per
// turn of the event loop); `fitted` gets the columns' total width each time.
void KeepColumnsFitted(QTableView* view, const QList<int>& designed,
                       std::function<void(int total)> fitted = {});
