/*
 * Paints grid cells and header sections, installs that header on a table view, and widens columns
 * to fit their texts. The delegate asks its look callback for colours and falls back to the
 * palette; the header paints its own fill, frame and left-aligned text. FitColumnsToTexts measures
 * titles with GridHeader::TextWidth and values in the view's font, which UseGridHeader sets to 8
 * points. KeepColumnsFitted fits once at once, then again through a zero-interval single-shot
 * timer after each model change, so a burst of changes in one turn of the event loop costs one
 * fit.
 */
#include "ui/GridCells.h"

#include <QHeaderView>
#include <QPainter>
#include <QTableView>
#include <QTimer>

namespace {
// The measuring code adds this same inset to a text's advance, so a fitted column leaves the room
// the painters use.
constexpr int TextLeft = 2; // where a cell's or header's text starts
}

void GridCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    // Without a look callback, a default CellLook has invalid colours, so both come from the
    // palette.
    CellLook look = m_look ? m_look(index.row(), index.column(), selected) : CellLook();
    if (!look.background.isValid())
        look.background = option.palette.color(QPalette::Base);
    if (!look.text.isValid())
        look.text = option.palette.color(QPalette::Text);
    painter->save();
    painter->fillRect(option.rect, look.background);
    painter->setPen(look.text);
    painter->setFont(option.font);
    // FitColumnsToTexts cuts values the same way, so no column is widened for characters that are
    // never painted.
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
    // Repaints the viewport so the new colours show without waiting for another update.
    viewport()->update();
}

int GridHeader::TextWidth(const QString& text) const {
    // Example: a title 40 pixels wide needs 2 + 40 + 1 = 43; the 1 matches the right inset
    // paintSection leaves.
    return TextLeft + fontMetrics().horizontalAdvance(text) + 1;
}

void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    painter->save();
    painter->fillRect(rect, m_background);
    painter->setPen(QColor(Qt::gray));
    // Shrunk by one pixel so the right and bottom edges of the frame fall inside the section.
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
    painter->setPen(m_text);
    // With no model, the section is still filled and framed, just without text.
    const QString text =
        model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    painter->drawText(rect.adjusted(TextLeft, 0, -1, 0),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter->restore();
}

// Only the first widths.size() columns get a width; Fixed mode keeps any column from being resized
// by dragging.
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

int FitColumnsToTexts(QTableView* view, const QList<int>& designed) {
    const QAbstractItemModel* model = view->model();
    const QFontMetrics cells(view->font());
    const auto* header = qobject_cast<const GridHeader*>(view->horizontalHeader());
    int total = 0;
    for (int c = 0; c < designed.size(); ++c) {
        // The designed width is the floor. Example: designed 50, title 43, longest value 2 + 60 +
        // 2 = 64; the column becomes 64.
        int need = designed[c];
        if (model) {
            const QString title = model->headerData(c, Qt::Horizontal).toString();
            // A plain header falls back to its own size hint for the column.
            need = qMax(need, header ? header->TextWidth(title)
                                     : view->horizontalHeader()->sectionSizeHint(c));
            // Every row is measured on every fit, so the cost grows with the row count.
            for (int r = 0; r < model->rowCount(); ++r) {
                const QString text = model->index(r, c).data(Qt::DisplayRole).toString().left(255);
                if (!text.isEmpty())
                    need = qMax(need, TextLeft + cells.horizontalAdvance(text) + 2);
            }
        }
        // Setting only a changed width skips a relayout when nothing moved.
        if (view->columnWidth(c) != need)
            view->setColumnWidth(c, need);
        total += need;
    }
    return total;
}

void KeepColumnsFitted(QTableView* view, const QList<int>& designed,
                       std::function<void(int total)> fitted) {
    const auto fit = [view, designed, fitted] {
        const int total = FitColumnsToTexts(view, designed);
        if (fitted)
            fitted(total);
    };
    fit();
    auto* refit = new QTimer(view);
    refit->setSingleShot(true);
    refit->setInterval(0);
    QObject::connect(refit, &QTimer::timeout, view, fit);
    // Only the model the view has now is watched; columns beyond the designed list are never
    // resized or counted.
    const QAbstractItemModel* model = view->model();
    // start() on a pending single-shot timer restarts it, so several signals before it fires lead
    // to one fit.
    const auto later = [refit] { refit->start(); };
    QObject::connect(model, &QAbstractItemModel::dataChanged, refit, later);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, refit, later);
    QObject::connect(model, &QAbstractItemModel::modelReset, refit, later);
    QObject::connect(model, &QAbstractItemModel::headerDataChanged, refit, later);
}
