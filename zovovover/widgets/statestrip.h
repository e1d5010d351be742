#pragma once

#include <QListView>
#include <QStyledItemDelegate>

class QFontMetrics;

// The text of a cell cut to at most `maxCharacters`, an ellipsis standing for the rest: a view lays out
// only what it can show, however long a state's description is.
QString shownText(const QString &text, int maxCharacters);

// Draws a cell of the state strip with its text cut to what the cell can show before the text is laid
// out: word-wrapped text of any length would otherwise be laid out whole for every size asked.
class StateStripDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The most characters a cell of that width and height shows in that font, the narrowest character
    // filling every line.
    static int maxShownCharacters(const QFontMetrics &metrics, int width, int height);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

// The horizontal strip of states. It lays its cells out in batches while the event loop runs, so a cell
// far along a long session has no place until its batch is laid out: keepCurrentInSight() scrolls the
// current cell into view now, and again once its batch is there.
class StateStrip : public QListView
{
    Q_OBJECT
public:
    explicit StateStrip(QWidget *parent = nullptr);

    void keepCurrentInSight();

protected:
    void updateGeometries() override;
    void timerEvent(QTimerEvent *event) override;

private:
    void scrollToPending();

    bool m_scrollPending = false;
};
