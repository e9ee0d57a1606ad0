#pragma once

#include <QColor>
#include <QStyledItemDelegate>
#include <functional>

class QHeaderView;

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

// The header row's colours (black on silver, or black on lime for a live listener).
void SetHeaderColours(QHeaderView* header, const QColor& background, const QColor& text);
