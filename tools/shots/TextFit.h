#pragma once

// Finds the texts of a window that do not fit their widgets: labels, buttons, check boxes,
// group box titles, tabs, combo box items and table headers whose text needs more width
// than the widget gives it (the text is then cut or elided).

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTableView>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>

struct CutText {
    QString widget; // objectName (or the nearest named parent's, with the class)
    QString text;
    int needed = 0;
    int available = 0;
    QString Line() const {
        return QStringLiteral("%1: \"%2\" needs %3 px, has %4 px")
            .arg(widget, text)
            .arg(needed)
            .arg(available);
    }
};

namespace textfit {

// Qt's own parts ("qt_tabwidget_tabbar") are named by the widget they belong to.
inline bool Named(const QWidget* w) {
    return !w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_"));
}

inline QString NameOf(const QWidget* w) {
    if (Named(w))
        return w->objectName();
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (Named(p))
            return p->objectName() + QStringLiteral(" > ") +
                   QString::fromLatin1(w->metaObject()->className());
    return QString::fromLatin1(w->metaObject()->className());
}

// The widest line of a text as the widget's font draws it.
inline int Widest(const QFontMetrics& fm, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

inline QString Plain(const QLabel* label) {
    const QString text = label->text();
    if (label->textFormat() == Qt::PlainText ||
        (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(text)))
        return text;
    QTextDocument doc;
    doc.setHtml(text);
    return doc.toPlainText();
}

} // namespace textfit

// Every visible text under `root` (root included) that does not fit.
inline QList<CutText> CutTexts(QWidget* root) {
    using namespace textfit;
    QList<CutText> cut;
    auto check = [&cut](const QWidget* w, const QString& text, int needed, int available) {
        // Numbers and addresses are no words a translation made longer.
        if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); }) &&
            needed > available)
            cut << CutText{NameOf(w), text, needed, available};
    };
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        if (!w->isVisibleTo(root->window()) || !w->isVisible())
            continue;
        const QFontMetrics fm = w->fontMetrics();
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->wordWrap() || !label->pixmap().isNull())
                continue;
            const int margins = 2 * (label->margin() + std::max(0, label->indent()));
            check(w, Plain(label), Widest(fm, Plain(label)),
                  label->contentsRect().width() - margins);
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            // The size the style asks for the caption and icon, against the size given.
            check(w, button->text(), button->sizeHint().width(), button->width());
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            const int frame = 2 * w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
            check(w, group->title(), Widest(fm, group->title()) + frame, group->width());
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            const int space = w->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, w);
            // Tabs on the side run their text along their height.
            const bool upright = tabs->shape() == QTabBar::RoundedEast ||
                                 tabs->shape() == QTabBar::RoundedWest ||
                                 tabs->shape() == QTabBar::TriangularEast ||
                                 tabs->shape() == QTabBar::TriangularWest;
            for (int i = 0; i < tabs->count(); ++i) {
                if (!tabs->isTabVisible(i))
                    continue;
                // A tab the bar cannot show whole (scroll buttons) counts as cut too.
                const QRect r = tabs->tabRect(i).intersected(tabs->rect());
                check(w, tabs->tabText(i), Widest(fm, tabs->tabText(i)) + space,
                      upright ? r.height() : r.width());
            }
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            if (combo->isEditable())
                continue;
            // The box shows the chosen item in its field, beside the style's arrow.
            QStyleOptionComboBox opt;
            opt.initFrom(combo);
            opt.frame = combo->hasFrame();
            const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt,
                                                               QStyle::SC_ComboBoxEditField, combo);
            for (int i = 0; i < combo->count(); ++i)
                check(w, combo->itemText(i), fm.horizontalAdvance(combo->itemText(i)),
                      field.width());
        } else if (auto* table = qobject_cast<QTableView*>(w)) {
            QHeaderView* header = table->horizontalHeader();
            if (!header->isVisible() || !table->model())
                continue;
            const QFontMetrics hfm = header->fontMetrics();
            // The header draws its text from its margin on, clipped at the section's end:
            // what counts is where the last letter's ink ends.
            const int margin =
                header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            for (int c = 0; c < header->count(); ++c) {
                if (header->isSectionHidden(c) || header->sectionSize(c) == 0)
                    continue;
                const QString text = table->model()->headerData(c, Qt::Horizontal).toString();
                check(header, text, margin + hfm.boundingRect(text).right() + 1,
                      header->sectionSize(c));
            }
        }
    }
    return cut;
}
