#pragma once

#include <QWidget>

class QLabel;
class QPixmap;

// An icon beside a word-wrapped text that takes all spare width; links in the text are clickable.
class IconLabel : public QWidget
{
    Q_OBJECT

public:
    IconLabel(const QPixmap &icon, const QString &text, QWidget *parent = nullptr);

    // The text label; connect its linkActivated(QString).
    QLabel *label() const { return m_textLabel; }

private:
    QLabel *m_textLabel;
};
