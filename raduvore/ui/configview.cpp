#include "raduvore/ui/configview.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace chip_config {

ConfigView::ConfigView(QWidget *parent) : QDialog(parent)
{
    formLayout = new QFormLayout;
    contentLayout = new QVBoxLayout;
    contentLayout->addLayout(formLayout, 0);
    contentWidget = new QWidget(this);
    contentWidget->setLayout(contentLayout);
    scrollArea = new QScrollArea(this);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea->setWidget(contentWidget);
    scrollArea->setWidgetResizable(true);
    mainLayout = new QVBoxLayout;
    mainLayout->addWidget(scrollArea);
    createButtonBox();
    setLayout(mainLayout);
}

void ConfigView::createButtonBox()
{
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok, Qt::Horizontal, this);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    mainLayout->addWidget(buttonBox);
}

QSize ConfigView::sizeHint() const
{
    const QSize l = mainLayout->sizeHint();
    const QSize s = scrollArea->sizeHint();
    const QSize c = contentWidget->sizeHint();
    return QSize(l.width() - s.width() + c.width() + 2, l.height() - s.height() + c.height() + 2);
}

void ConfigView::replaceWidget(QWidget *oldWidget, QWidget *newWidget)
{
    const int index = oldWidget ? contentLayout->indexOf(oldWidget) : -1;
    if (oldWidget)
        contentLayout->removeWidget(oldWidget);
    contentLayout->insertWidget(index, newWidget, 0);
    delete oldWidget;
}

void ConfigView::showAndRaise()
{
    show();
    raise();
    activateWindow();
}

} // namespace chip_config
