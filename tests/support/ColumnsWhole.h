#pragma once

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QStringList>
#include <QTableView>

// The columns of a grid that are narrower than designed, or than one of their texts (the
// header's or a value's) needs to show whole in the grid's fonts: one line for each.
inline QStringList CutColumns(const QTableView& view, const QList<int>& designed) {
    QStringList cut;
    const QAbstractItemModel* model = view.model();
    const auto need = [](const QFontMetrics& metrics, const QString& text) {
        return 2 + metrics.horizontalAdvance(text) + 1; // the text's left inset and a pixel
    };
    for (int c = 0; c < designed.size(); ++c) {
        const int width = view.columnWidth(c);
        if (width < designed[c])
            cut << QStringLiteral("column %1: %2 below its design width %3")
                       .arg(c)
                       .arg(width)
                       .arg(designed[c]);
        QList<QPair<QString, int>> texts{{model->headerData(c, Qt::Horizontal).toString(),
                                          need(view.horizontalHeader()->fontMetrics(),
                                               model->headerData(c, Qt::Horizontal).toString())}};
        for (int r = 0; r < model->rowCount(); ++r) {
            const QString text = model->index(r, c).data().toString();
            texts << QPair<QString, int>{text, need(view.fontMetrics(), text)};
        }
        for (const auto& [text, pixels] : texts)
            if (pixels > width)
                cut << QStringLiteral("column %1: \"%2\" needs %3, has %4")
                           .arg(c)
                           .arg(text)
                           .arg(pixels)
                           .arg(width);
    }
    return cut;
}
