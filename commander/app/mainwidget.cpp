#include "commander/app/mainwidget.h"

#include "commander/pages/dvktab.h"
#include "commander/pages/screentab.h"
#include "commander/pages/swotab.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QListWidget>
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
    // Two-word page names wrap instead of being cut at the list's width.
    m_list->setWordWrap(true);
    m_stack = new QStackedWidget(this);

    m_kitPage = new DVKTab(m_connection, this);
    auto *screenPage = new ScreenTab(m_connection, this);
    auto *swoPage = new SWOTab(m_connection, this);

    const QString graphics = QStringLiteral(":/mod/k512_pc_common/graphics/");
    addPage(graphics + QStringLiteral("ZK_ICONS_Tool.png"), tr("Kit"), tr("Settings related to the Code View"),
            m_kitPage);
    addPage(graphics + QStringLiteral("ZKP_ICONS_Console.png"), tr("SWO Terminal"), tr("Show SWO terminal"), swoPage);
    addPage(graphics + QStringLiteral("ZKP_ICONS_Camera.png"), tr("Screenshots"), tr("Take screenshots"), screenPage);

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
    m_stack->addWidget(page);
}

void MainWidget::changePage(QListWidgetItem *current, QListWidgetItem *previous)
{
    QListWidgetItem *item = current ? current : previous;
    m_stack->setCurrentIndex(m_list->row(item));
}

void MainWidget::refresh()
{
    if (m_stack->currentWidget() == m_kitPage)
        m_kitPage->refresh();
}
