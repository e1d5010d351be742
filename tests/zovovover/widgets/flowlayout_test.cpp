/*
 * Puts items of fixed size into a FlowLayout and checks where they land, how the rows wrap and who
 * deletes the items. Flow pairs the layout with an owner widget, and its place() calls setGeometry
 * directly, so the positions can be read at once without showing a window. Several tests also
 * compare heightForWidth with the rows just placed, since both have to follow the same wrapping
 * rule. The last tests pass spacings of -1, which are resolved from the style or the parent
 * layout.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QSpacerItem>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>
#include <QWidgetItem>

#include <memory>

#include "zovovover/ui/flowlayout.h"

namespace {

// A widget that always asks for the same size.
class FixedWidget : public QWidget
{
public:
    FixedWidget(int width, int height) : m_hint(width, height) {}
    // Both hints are equal, so the placed size does not depend on which of them the layout asks
    // for.
    QSize sizeHint() const override { return m_hint; }
    QSize minimumSizeHint() const override { return m_hint; }

private:
    QSize m_hint;
};

// An item of a given size that reports its own deletion.
class TracedItem : public QSpacerItem
{
public:
    TracedItem(int w, int h, bool *deleted) : QSpacerItem(w, h), m_deleted(deleted) {}
    ~TracedItem() override { *m_deleted = true; }

private:
    // Points to a flag of the test, which has to outlive the item because the destructor writes
    // through it.
    bool *m_deleted;
};

// A layout on its own widget, with fixed-size items added by size.
struct Flow
{
    explicit Flow(int margin, int horizontal = 0, int vertical = 0) :
        layout(new FlowLayout(&owner, margin, horizontal, vertical))
    {}
    // addWidget makes the widget a child of owner, which deletes it; the returned pointer is only
    // for looking at its geometry.
    QWidget *add(int width, int height)
    {
        auto *widget = new FixedWidget(width, height);
        layout->addWidget(widget);
        return widget;
    }
    QRect place(const QRect &rect)
    {
        layout->setGeometry(rect);
        return rect;
    }

    // Declared before layout because members are initialised in this order and the layout's
    // constructor receives this widget.
    QWidget owner;
    FlowLayout *layout;
};

TEST(FlowLayout, EmptyLayoutIsItsMargins)
{
    for (int margin : {0, 3, 9}) {
        Flow flow(margin);
        // Without items the result equals a default QSize of -1 by -1 plus the margins: margin 3
        // gives 5 by 5. heightForWidth counts from 0 instead and gives 6.
        EXPECT_EQ(flow.layout->minimumSize(), QSize(2 * margin - 1, 2 * margin - 1)) << margin;
        EXPECT_EQ(flow.layout->sizeHint(), flow.layout->minimumSize());
        for (int width : {0, 50, 1000})
            EXPECT_EQ(flow.layout->heightForWidth(width), 2 * margin) << margin << " " << width;
        EXPECT_TRUE(flow.layout->hasHeightForWidth());
        EXPECT_EQ(flow.layout->expandingDirections(), Qt::Orientations());
    }
}

TEST(FlowLayout, MinimumSizeIsTheLargestItemPlusMargins)
{
    Flow flow(4, 6, 6);
    flow.add(30, 10);
    flow.add(10, 25);
    // Width and height are maximised separately, 30 from the first item and 25 from the second.
    // The gaps of 6 do not count.
    EXPECT_EQ(flow.layout->minimumSize(), QSize(30 + 8, 25 + 8));
}

TEST(FlowLayout, ItemWiderThanTheRectangleStaysOnTheFirstRow)
{
    Flow flow(5, 2, 3);
    QWidget *wide = flow.add(300, 20);
    flow.place(QRect(0, 0, 100, 200));
    // Nothing stands before the item, so wrapping would only leave an empty row above it. It keeps
    // its full width and runs past the rectangle.
    EXPECT_EQ(wide->geometry(), QRect(5, 5, 300, 20));
    EXPECT_EQ(flow.layout->heightForWidth(100), 5 + 20 + 5);
}

TEST(FlowLayout, ItemWrapsOnlyWhenItPassesTheRightEdge)
{
    // Rectangle 0..99 without margins: the right edge is column 99, and two items of 30 with a
    // gap of 0 leave x at 60.
    for (const auto &[width, wraps] : {std::pair{40, true}, std::pair{39, false}}) {
        Flow flow(0, 0, 0);
        flow.add(30, 10);
        flow.add(30, 10);
        QWidget *last = flow.add(width, 10);
        flow.place(QRect(0, 0, 100, 100));
        // The sum of x and width is compared with the edge: 60 + 40 = 100 passes 99 and wraps, 60
        // + 39 = 99 stays.
        EXPECT_EQ(last->pos(), wraps ? QPoint(0, 10) : QPoint(60, 0)) << width;
        EXPECT_EQ(flow.layout->heightForWidth(100), wraps ? 20 : 10) << width;
    }
}

TEST(FlowLayout, RowsAreAsTallAsTheirTallestItemWithTheGapOnlyBetweenRows)
{
    Flow flow(2, 4, 7);
    QWidget *a = flow.add(40, 10);
    QWidget *b = flow.add(40, 30);
    QWidget *c = flow.add(40, 12);
    QWidget *d = flow.add(40, 5);
    // Left edge 12, right edge 10 + 100 - 1 - 2 = 107: a and b fit, c wraps.
    flow.place(QRect(10, 20, 100, 300));
    EXPECT_EQ(a->geometry(), QRect(12, 22, 40, 10));
    EXPECT_EQ(b->geometry(), QRect(56, 22, 40, 30));
    // After b, x is 56 + 40 + 4 = 100, and another 40 would pass 107. The new row starts below b,
    // the tallest item of the first row, not below a.
    EXPECT_EQ(c->geometry(), QRect(12, 22 + 30 + 7, 40, 12));
    EXPECT_EQ(d->geometry(), QRect(56, 22 + 30 + 7, 40, 5));
    EXPECT_EQ(flow.layout->heightForWidth(100), 2 + 30 + 7 + 12 + 2);
}

TEST(FlowLayout, AfterZeroHeightItemsTheNextItemStaysInTheRow)
{
    Flow flow(0, 0, 5);
    flow.add(60, 0);
    flow.add(30, 0);
    QWidget *next = flow.add(50, 10);
    flow.place(QRect(0, 0, 100, 100));
    // 90 + 50 passes the right edge at 99, yet the item does not wrap: the row is still 0 high,
    // and only a row with some height is closed. No gap of 5 is added either.
    EXPECT_EQ(next->pos(), QPoint(90, 0));
    EXPECT_EQ(flow.layout->heightForWidth(100), 10);
}

TEST(FlowLayout, OutOfRangeIndexesGiveNullAndChangeNothing)
{
    Flow flow(0);
    flow.add(10, 10);
    flow.add(10, 10);
    QLayoutItem *first = flow.layout->itemAt(0);
    // The nearest invalid indexes on both sides of a layout with two items. Qt walks a layout
    // until itemAt returns null, so the upper one ends such loops.
    for (int index : {-1, 2}) {
        EXPECT_EQ(flow.layout->itemAt(index), nullptr) << index;
        EXPECT_EQ(flow.layout->takeAt(index), nullptr) << index;
        EXPECT_EQ(flow.layout->count(), 2);
        EXPECT_EQ(flow.layout->itemAt(0), first);
    }
}

TEST(FlowLayout, DeletesTheItemsItStillHolds)
{
    bool keptDeleted = false;
    bool takenDeleted = false;
    // Declared after the flags, so it is destroyed before them and the item can still write to its
    // flag.
    std::unique_ptr<QLayoutItem> taken;
    {
        Flow flow(0);
        flow.layout->addItem(new TracedItem(10, 10, &takenDeleted));
        flow.layout->addItem(new TracedItem(10, 10, &keptDeleted));
        // takeAt hands the item over to the caller; the layout must not delete it any more.
        taken.reset(flow.layout->takeAt(0));
        EXPECT_EQ(flow.layout->count(), 1);
        // Deleted by hand while owner still lives, so the flag can only have been set by the
        // layout's own destructor. The layout leaves its parent as it goes, and owner does not
        // delete it again.
        delete flow.layout;
        EXPECT_TRUE(keptDeleted);
        EXPECT_FALSE(takenDeleted);
    }
    EXPECT_FALSE(takenDeleted);
    taken.reset();
    EXPECT_TRUE(takenDeleted);
}

TEST(FlowLayout, NegativeSpacingsComeFromTheParentWidgetsStyle)
{
    Flow flow(0, -1, -1);
    QStyle *style = flow.owner.style();
    const int horizontal = style->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, &flow.owner);
    const int vertical = style->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, &flow.owner);
    EXPECT_EQ(flow.layout->horizontalSpacing(), horizontal);
    EXPECT_EQ(flow.layout->verticalSpacing(), vertical);

    // Where the style leaves them to the controls, the gaps are those between two push buttons.
    QWidget *a = flow.add(40, 10);
    QWidget *b = flow.add(40, 10);
    // The three widths alone make 170, more than the 150 available, so c wraps whatever gaps the
    // style gives.
    QWidget *c = flow.add(90, 10);
    flow.place(QRect(0, 0, 150, 100));
    const int gapX = horizontal >= 0
                         ? horizontal
                         : a->style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Horizontal);
    const int gapY = vertical >= 0
                         ? vertical
                         : a->style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Vertical);
    EXPECT_EQ(b->pos(), QPoint(40 + gapX, 0));
    EXPECT_EQ(c->pos(), QPoint(0, 10 + gapY));
}

TEST(FlowLayout, NestedLayoutTakesTheParentLayoutsSpacing)
{
    QWidget owner;
    auto *outer = new QVBoxLayout(&owner);
    outer->setSpacing(11);
    // Has no parent until addLayout, so the spacing of 11 can only be found when it is asked for,
    // not in the constructor.
    auto *flow = new FlowLayout(nullptr, 0, -1, -1);
    outer->addLayout(flow);
    EXPECT_EQ(flow->horizontalSpacing(), 11);
    EXPECT_EQ(flow->verticalSpacing(), 11);
}

TEST(FlowLayout, ItemWithoutWidgetOrParentSpacingUsesTheApplicationStyle)
{
    FlowLayout flow(nullptr, 0, -1, -1);
    // With no parent to ask, the getters report -1, while setGeometry below still has to find real
    // gaps.
    EXPECT_EQ(flow.horizontalSpacing(), -1);
    EXPECT_EQ(flow.verticalSpacing(), -1);
    auto *first = new QSpacerItem(30, 10);
    auto *second = new QSpacerItem(30, 10);
    // 30 + 30 + 80 is wider than 100, which forces a second row and makes the vertical gap
    // visible.
    auto *third = new QSpacerItem(80, 10);
    flow.addItem(first);
    flow.addItem(second);
    flow.addItem(third);
    flow.setGeometry(QRect(0, 0, 100, 100));
    QStyle *style = QApplication::style();
    const int gapX = style->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Horizontal);
    const int gapY = style->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Vertical);
    EXPECT_EQ(second->geometry().topLeft(), QPoint(30 + gapX, 0));
    EXPECT_EQ(third->geometry().topLeft(), QPoint(0, 10 + gapY));
}

} // namespace
