#include "raduvore/ui/configview.h"

#include "util/screenfit.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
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
    contentWidget->installEventFilter(this);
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

void ConfigView::fitToScreen(bool growOnly)
{
    const QSize room = util::screenRoom(this);
    QSize wanted = sizeHint();
    // A scroll bar takes its room from the content: the dialog grows by it.
    if (wanted.height() > room.height())
        wanted.rwidth() += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scrollArea->verticalScrollBar());
    const bool tooWide = wanted.width() > room.width();
    if (tooWide)
        wanted.rheight() +=
            style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scrollArea->horizontalScrollBar());
    // Cut off is worse than a sideways scroll bar, which only content wider than the screen gets.
    scrollArea->setHorizontalScrollBarPolicy(tooWide ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);

    QSize fitted = wanted.boundedTo(room);
    if (growOnly)
        fitted = fitted.expandedTo(size());
    resize(fitted);
    util::keepOnScreen(this);
}

bool ConfigView::eventFilter(QObject *watched, QEvent *event)
{
    // The content asks for a new layout: once it has one, the dialog grows to show it.
    if (watched == contentWidget && event->type() == QEvent::LayoutRequest && sized && !fitPending) {
        fitPending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                fitPending = false;
                if (isVisible())
                    fitToScreen(true);
            },
            Qt::QueuedConnection);
    }
    return QDialog::eventFilter(watched, event);
}

void ConfigView::showAndRaise()
{
    // Sized before it is shown, so that it is placed for that size.
    fitToScreen(sized);
    sized = true;
    show();
    util::keepOnScreen(this);
    raise();
    activateWindow();
}

} // namespace chip_config
