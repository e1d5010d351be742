#include "raduvore/widgets/iconlabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>

IconLabel::IconLabel(const QPixmap &icon, const QString &text, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    auto *iconLabel = new QLabel;
    iconLabel->setPixmap(icon);
    textLabel = new QLabel(text);
    textLabel->setWordWrap(true);
    layout->addWidget(iconLabel);
    layout->addWidget(textLabel);
    layout->setStretch(1, 1);
}
