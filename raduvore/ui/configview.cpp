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
    m_formLayout = new QFormLayout;
    m_contentLayout = new QVBoxLayout;
    m_contentLayout->addLayout(m_formLayout, 0);
    m_contentWidget = new QWidget(this);
    m_contentWidget->setLayout(m_contentLayout);
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setWidget(m_contentWidget);
    m_scrollArea->setWidgetResizable(true);
    m_contentWidget->installEventFilter(this);
    m_mainLayout = new QVBoxLayout;
    m_mainLayout->addWidget(m_scrollArea);
    createButtonBox();
    setLayout(m_mainLayout);
}

void ConfigView::createButtonBox()
{
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok, Qt::Horizontal, this);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    m_mainLayout->addWidget(m_buttonBox);
}

QSize ConfigView::sizeHint() const
{
    const QSize l = m_mainLayout->sizeHint();
    const QSize s = m_scrollArea->sizeHint();
    const QSize c = m_contentWidget->sizeHint();
    return QSize(l.width() - s.width() + c.width() + 2, l.height() - s.height() + c.height() + 2);
}

void ConfigView::replaceWidget(QWidget *oldWidget, QWidget *newWidget)
{
    const int index = oldWidget ? m_contentLayout->indexOf(oldWidget) : -1;
    if (oldWidget)
        m_contentLayout->removeWidget(oldWidget);
    m_contentLayout->insertWidget(index, newWidget, 0);
    delete oldWidget;
}

void ConfigView::fitToScreen(bool growOnly)
{
    const QSize room = util::screenRoom(this);
    QSize wanted = sizeHint();
    // A scroll bar takes its room from the content: the dialog grows by it.
    if (wanted.height() > room.height())
        wanted.rwidth() += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scrollArea->verticalScrollBar());
    const bool tooWide = wanted.width() > room.width();
    if (tooWide)
        wanted.rheight() +=
            style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scrollArea->horizontalScrollBar());
    // Cut off is worse than a sideways scroll bar, which only content wider than the screen gets.
    m_scrollArea->setHorizontalScrollBarPolicy(tooWide ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);

    // Grown, never beyond the screen: a size from a larger screen or an earlier content goes.
    if (growOnly)
        wanted = wanted.expandedTo(size());
    util::fitToScreen(this, wanted);
    util::keepOnScreen(this);
}

bool ConfigView::eventFilter(QObject *watched, QEvent *event)
{
    // The content asks for a new layout: once it has one, the dialog grows to show it.
    if (watched == m_contentWidget && event->type() == QEvent::LayoutRequest && m_sized && !m_fitPending) {
        m_fitPending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_fitPending = false;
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
    fitToScreen(m_sized);
    m_sized = true;
    show();
    util::keepOnScreen(this);
    raise();
    activateWindow();
}

} // namespace chip_config
