/*
 * Builds the row once in the constructor; the layout makes both labels children of this widget, so
 * they are deleted with it.
 */
#include "raduvore/widgets/iconlabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>

IconLabel::IconLabel(const QPixmap &icon, const QString &text, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    auto *iconLabel = new QLabel;
    iconLabel->setPixmap(icon);
    m_textLabel = new QLabel(text);
    m_textLabel->setWordWrap(true);
    layout->addWidget(iconLabel);
    layout->addWidget(m_textLabel);
    layout->setStretch(1, 1);
}
