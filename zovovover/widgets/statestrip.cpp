#include "zovovover/widgets/statestrip.h"

#include <QFontMetrics>
#include <QAbstractItemView>
#include <QTimerEvent>

#include <algorithm>

#include "util/displaytext.h"

QString shownText(const QString &text, int maxCharacters)
{
    if (text.size() <= maxCharacters)
        return text;
    int cut = std::max(0, maxCharacters - 1);
    // A surrogate pair stays whole.
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QChar(0x2026);
}

int StateStripDelegate::maxShownCharacters(const QFontMetrics &metrics, int width, int height)
{
    // Characters narrower than half the average are rare enough to end a line early.
    const int narrowest = std::max(1, metrics.averageCharWidth() / 2);
    const int lines = std::max(1, height / std::max(1, metrics.lineSpacing()) + 1);
    const int perLine = std::max(1, width / narrowest + 1);
    return std::min(4096, lines * perLine);
}

void StateStripDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (!(option->features & QStyleOptionViewItem::HasDisplay))
        return;
    // A wrapped text below its icon is as wide as the cell, or as the icon where the cell is not known
    // yet; it shows no more lines than the strip has room for below the icon.
    const auto *view = qobject_cast<const QAbstractItemView *>(option->widget);
    const int width = option->rect.isValid() ? option->rect.width() : option->decorationSize.width();
    const int room = view ? view->viewport()->height() : option->rect.height();
    const int height = std::max(0, room - option->decorationSize.height());
    // Line breaks of a description show as marks: the cell has room for a few lines, not for a
    // description's own.
    option->text = util::oneLine(shownText(option->text, maxShownCharacters(option->fontMetrics, width, height)));
    // A word wider than the cell would widen the cell: it gets room to break where a line is full.
    const int perLine = std::max(4, width / std::max(1, option->fontMetrics.averageCharWidth()));
    option->text = util::breakableText(option->text, perLine);
}

StateStrip::StateStrip(QWidget *parent) : QListView(parent) { setItemDelegate(new StateStripDelegate(this)); }

void StateStrip::keepCurrentInSight()
{
    m_scrollPending = true;
    scrollToPending();
}

void StateStrip::scrollToPending()
{
    if (!m_scrollPending)
        return;
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        m_scrollPending = false;
        return;
    }
    // A cell whose batch is not laid out yet has no place.
    if (!rectForIndex(current).isValid())
        return;
    m_scrollPending = false;
    scrollTo(current);
}

void StateStrip::updateGeometries()
{
    QListView::updateGeometries();
    scrollToPending();
}

void StateStrip::timerEvent(QTimerEvent *event)
{
    QListView::timerEvent(event);
    scrollToPending();
}
