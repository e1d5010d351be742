#pragma once

#include <QLayout>
#include <QList>
#include <QRect>
#include <QStyle>

// Places its items side by side from left to right and starts a new row below when the next item
// would pass the right edge; its height depends on its width. Owns its items.
class FlowLayout : public QLayout
{
public:
    // Becomes the parent's layout. Negative spacings are asked of the parent; a negative margin
    // lets the style choose the margins.
    explicit FlowLayout(QWidget *parent, int margin = -1, int horizontalSpacing = -1, int verticalSpacing = -1);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    Qt::Orientations expandingDirections() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    int horizontalSpacing() const;
    int verticalSpacing() const;
    // The parent's value of a layout spacing metric; -1 without a parent.
    int styleSpacing(QStyle::PixelMetric metric) const;
    // Places the items in the rectangle, or only measures when testOnly is set; returns the
    // height used.
    int arrangeItems(const QRect &rect, bool testOnly) const;

private:
    QList<QLayoutItem *> m_items;
    int m_horizontalSpace;
    int m_verticalSpace;
};
