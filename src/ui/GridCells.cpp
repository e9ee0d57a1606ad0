#include "ui/GridCells.h"

#include <QHeaderView>
#include <QPainter>
#include <QTableView>

namespace {
constexpr int TextLeft = 2; // where a cell's or header's text starts
}

void GridCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    CellLook look = m_look ? m_look(index.row(), index.column(), selected) : CellLook();
    if (!look.background.isValid())
        look.background = option.palette.color(QPalette::Base);
    if (!look.text.isValid())
        look.text = option.palette.color(QPalette::Text);
    painter->save();
    painter->fillRect(option.rect, look.background);
    painter->setPen(look.text);
    painter->setFont(option.font);
    const QString text = index.data(Qt::DisplayRole).toString().left(255);
    painter->drawText(option.rect.adjusted(TextLeft, 2, -1, 0),
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    painter->restore();
}

CellLook SelectedLook() {
    return {QColor(Qt::gray), QColor(Qt::white)};
}

void GridHeader::SetColours(const QColor& background, const QColor& text) {
    m_background = background;
    m_text = text;
    viewport()->update();
}

int GridHeader::TextWidth(const QString& text) const {
    return TextLeft + fontMetrics().horizontalAdvance(text) + 1;
}

void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    painter->save();
    painter->fillRect(rect, m_background);
    painter->setPen(QColor(Qt::gray));
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
    painter->setPen(m_text);
    const QString text =
        model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    painter->drawText(rect.adjusted(TextLeft, 0, -1, 0),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter->restore();
}

GridHeader* UseGridHeader(QTableView* view, const QList<int>& widths) {
    QFont small = view->font();
    small.setPointSize(8);
    view->setFont(small);
    auto* header = new GridHeader(view);
    view->setHorizontalHeader(header);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(10);
    header->setHighlightSections(false);
    for (int c = 0; c < widths.size(); ++c)
        view->setColumnWidth(c, widths[c]);
    return header;
}
