#include "GridCells.h"

#include <QHeaderView>
#include <QPainter>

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
    painter->drawText(option.rect.adjusted(2, 2, -1, 0),
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    painter->restore();
}

CellLook SelectedLook() {
    return {QColor(Qt::gray), QColor(Qt::white)};
}

void SetHeaderColours(QHeaderView* header, const QColor& background, const QColor& text) {
    header->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: %1; color: %2; "
                                         "border: 1px solid gray; padding: 0px; }")
                              .arg(background.name(), text.name()));
}
