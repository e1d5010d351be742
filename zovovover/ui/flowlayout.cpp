/*
 * Wraps items into rows with a single routine, arrangeItems(), which either places them or only
 * measures. Qt asks heightForWidth() for the height and passes the final rectangle to
 * setGeometry(); both run the same loop, so measured and used heights agree for equal widths. A
 * gap comes from the fixed spacing, else from the parent, else from the style's push-button
 * spacing.
 */
#include "zovovover/ui/flowlayout.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

namespace {

// The style's gap between two push buttons, of the item's widget or, for an item without one, of
// the application.
int pushButtonSpacing(QLayoutItem *item, Qt::Orientation orientation)
{
    const QWidget *widget = item->widget();
    const QStyle *style = widget ? widget->style() : QApplication::style();
    return style->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, orientation);
}

} // namespace

FlowLayout::FlowLayout(QWidget *parent, int margin, int horizontalSpacing, int verticalSpacing) :
    QLayout(parent), m_horizontalSpace(horizontalSpacing), m_verticalSpace(verticalSpacing)
{
    setContentsMargins(margin, margin, margin, margin);
}

FlowLayout::~FlowLayout()
{
    // takeAt() returns null once the list is empty, which ends the loop. Deleting a widget's item
    // does not delete the widget.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item) { m_items.append(item); }

Qt::Orientations FlowLayout::expandingDirections() const { return {}; }

// Large enough for the widest and the tallest item, since each can have a row to itself. Items of
// 80x20 and 50x30 with margins of 9 give 98x48.
QSize FlowLayout::minimumSize() const
{
    QSize size(-1, -1);
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    // The single-margin query: the shared value when all four margins agree, else -1.
    const QMargins margins = contentsMargins();
    const bool equal =
        margins.left() == margins.top() && margins.left() == margins.right() && margins.left() == margins.bottom();
    const int margin = equal ? margins.left() : -1;
    return size + QSize(2 * margin, 2 * margin);
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrangeItems(rect, false);
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int FlowLayout::count() const { return m_items.size(); }

bool FlowLayout::hasHeightForWidth() const { return true; }

// The zero height does no harm: arrangeItems() never reads the rectangle's height.
int FlowLayout::heightForWidth(int width) const { return arrangeItems(QRect(0, 0, width, 0), true); }

QSize FlowLayout::sizeHint() const { return minimumSize(); }

int FlowLayout::horizontalSpacing() const
{
    return m_horizontalSpace >= 0 ? m_horizontalSpace : styleSpacing(QStyle::PM_LayoutHorizontalSpacing);
}

int FlowLayout::verticalSpacing() const
{
    return m_verticalSpace >= 0 ? m_verticalSpace : styleSpacing(QStyle::PM_LayoutVerticalSpacing);
}

int FlowLayout::styleSpacing(QStyle::PixelMetric metric) const
{
    QObject *owner = parent();
    if (!owner)
        return -1;
    if (owner->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(owner);
        return widget->style()->pixelMetric(metric, nullptr, widget);
    }
    // A layout's parent is either a widget or another layout, which is what makes this cast valid.
    return static_cast<QLayout *>(owner)->spacing();
}

// With a width of 200, no margins, gaps of 10 and three items of 90x20, rightEdge is 199. The
// second item ends at 190 and stays; the third would end at 290, so it moves to x 0, y 30, and the
// height returned is 50.
int FlowLayout::arrangeItems(const QRect &rect, bool testOnly) const
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    getContentsMargins(&left, &top, &right, &bottom);
    const int leftEdge = rect.x() + left;
    const int rightEdge = rect.x() + rect.width() - 1 - right;
    int x = leftEdge;
    int y = rect.y() + top;
    int rowHeight = 0;

    for (QLayoutItem *item : m_items) {
        int horizontalGap = horizontalSpacing();
        // A style may answer -1 for the metric to say that its spacing depends on the controls, so
        // the gap is then looked up for each item.
        if (horizontalGap == -1)
            horizontalGap = pushButtonSpacing(item, Qt::Horizontal);
        int verticalGap = verticalSpacing();
        if (verticalGap == -1)
            verticalGap = pushButtonSpacing(item, Qt::Vertical);

        const QSize hint = item->sizeHint();
        int nextX = x + hint.width() + horizontalGap;
        // The first item of a row stays however wide it is.
        if (x + hint.width() > rightEdge && rowHeight > 0) {
            y = y + rowHeight + verticalGap;
            x = leftEdge;
            nextX = x + hint.width() + horizontalGap;
            // Zero also marks the row as still empty for the test above.
            rowHeight = 0;
        }
        if (!testOnly)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x = nextX;
        rowHeight = std::max(rowHeight, hint.height());
    }
    // y is absolute and already includes the top margin, so the rectangle's origin is taken off
    // and only the bottom margin added.
    return y + rowHeight - rect.y() + bottom;
}
