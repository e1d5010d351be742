#include "commander/app/mainwidget.h"

#include "commander/pages/demotab.h"
#include "commander/pages/dvktab.h"
#include "commander/pages/filetab.h"
#include "commander/pages/flashtab.h"
#include "commander/pages/screentab.h"
#include "commander/pages/swotab.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>

MainWidget::MainWidget(ConnectionManager *connection, QWidget *parent) : QWidget(parent), m_connection(connection)
{
    m_list = new QListWidget(this);
    m_list->setViewMode(QListView::IconMode);
    m_list->setIconSize(QSize(96, 84));
    m_list->setMovement(QListView::Static);
    m_list->setMinimumWidth(128);
    m_list->setMaximumWidth(128);
    m_list->setSpacing(12);
    // Two-word page names wrap instead of being cut at the list's width; with six pages the list scrolls
    // up and down only.
    m_list->setWordWrap(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_stack = new QStackedWidget(this);

    m_kitPage = new DVKTab(m_connection, this);
    auto *flashPage = new FlashTab(m_connection, this);
    auto *filesPage = new FileTab(m_connection, this);
    auto *demosPage = new DemoTab(m_connection, this);
    auto *screenPage = new ScreenTab(m_connection, this);
    auto *swoPage = new SWOTab(m_connection, this);

    const QString graphics = QStringLiteral(":/mod/k512_pc_common/graphics/");
    addPage(graphics + QStringLiteral("ZK_ICONS_Tool.png"), tr("Kit"), tr("Settings related to the Code View"),
            m_kitPage);
    addPage(graphics + QStringLiteral("ZK_ICONS_Flash.png"), tr("Flash"), tr("Flash UVK32"), flashPage);
    addPage(graphics + QStringLiteral("zkp4.png"), tr("Files"), tr("Upload Files to the DVK"), filesPage);
    addPage(graphics + QStringLiteral("ZK_ICONS_Pellow.png"), tr("Demos"), tr("Upload Demos to the Kits"), demosPage);
    addPage(graphics + QStringLiteral("ZKP_ICONS_Console.png"), tr("SWO Terminal"), tr("Show SWO terminal"), swoPage);
    addPage(graphics + QStringLiteral("ZKP_ICONS_Camera.png"), tr("Screenshots"), tr("Take screenshots"), screenPage);

    // The only connection between pages: the flash page follows whether the kit page has read a target.
    connect(m_kitPage, &DVKTab::uvk32Connected, flashPage, &FlashTab::uvk32Connected);

    connect(m_list, &QListWidget::currentItemChanged, this, &MainWidget::changePage);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(m_stack);
    m_list->setCurrentRow(0);
}

void MainWidget::addPage(const QString &icon, const QString &text, const QString &toolTip, QWidget *page)
{
    auto *item = new QListWidgetItem(m_list);
    item->setData(Qt::DecorationRole, QIcon(icon));
    item->setData(Qt::DisplayRole, text);
    item->setData(Qt::TextAlignmentRole, int(Qt::AlignHCenter));
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    item->setData(Qt::ToolTipRole, toolTip);
    // A page wider or taller than the window at the platform's fonts scrolls instead of growing the window.
    auto *area = new QScrollArea(m_stack);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(page);
    m_stack->addWidget(area);
}

QWidget *MainWidget::currentPage() const
{
    auto *area = qobject_cast<QScrollArea *>(m_stack->currentWidget());
    return area ? area->widget() : nullptr;
}

QSize MainWidget::sizeHint() const
{
    QSize pages;
    for (int i = 0; i < m_stack->count(); ++i) {
        if (auto *area = qobject_cast<QScrollArea *>(m_stack->widget(i)))
            pages = pages.expandedTo(area->widget()->sizeHint());
    }
    const QMargins margins = layout()->contentsMargins();
    return QSize(margins.left() + m_list->maximumWidth() + layout()->spacing() + pages.width() + margins.right(),
                 margins.top() + qMax(wholeListHeight(), pages.height()) + margins.bottom());
}

// The list's height with every item in view: the last item's bottom, the spacing below it and the frame. The
// six items and their texts are fixed once the frame is built, so it is laid out for this once.
int MainWidget::wholeListHeight() const
{
    if (m_wholeListHeight < 0) {
        m_list->doItemsLayout();
        const QRect last = m_list->visualItemRect(m_list->item(m_list->count() - 1));
        m_wholeListHeight =
            last.bottom() + 1 + m_list->verticalScrollBar()->value() + m_list->spacing() + 2 * m_list->frameWidth();
    }
    return m_wholeListHeight;
}

void MainWidget::changePage(QListWidgetItem *current, QListWidgetItem *previous)
{
    QListWidgetItem *item = current ? current : previous;
    m_stack->setCurrentIndex(m_list->row(item));
}

void MainWidget::refresh()
{
    if (currentPage() == m_kitPage)
        m_kitPage->refresh();
}
