/*
 * Fills a tree from an embedded list and hands back the path of the entry the user starts. Each
 * path travels as user data on column 0 of its tree item, out of sight, until startDemo() copies
 * it to m_selectedPath and accepts the dialog. Callers read it through selectedDemo() afterwards.
 */
#include "zovovover/ui/demodialog.h"

#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTextStream>
#include <QTreeWidget>
#include <QVBoxLayout>

DemoDialog::DemoDialog(QWidget *parent) : QDialog(parent)
{
    setModal(true);
    setWindowTitle(QStringLiteral("quillon Dezuruv Zovovover Demo Mode"));
    setFixedWidth(500);

    auto *groupBox = new QGroupBox(QStringLiteral("Demos"), this);
    m_demoTree = new QTreeWidget(groupBox);
    m_demoTree->setColumnCount(2);
    m_demoTree->setAnimated(true);
    m_demoTree->setColumnWidth(0, 150);
    m_demoTree->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Description")});
    // Sorting is on before the list is loaded, so the entries follow the sort column and not the
    // order of the file.
    m_demoTree->setSortingEnabled(true);

    loadDemoList();

    auto *startButton = new QPushButton(QStringLiteral("Start"), this);
    auto *cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(startButton, &QPushButton::clicked, this, &DemoDialog::startDemo);
    startButton->setDefault(true);
    auto *label = new QLabel(
        QStringLiteral("Built-in demos for quillon Dezuruv Zovovover.\nSelect a demo and press \"Start\"."), this);

    auto *groupLayout = new QGridLayout(groupBox);
    groupLayout->setColumnStretch(0, 1);
    groupLayout->addWidget(m_demoTree, 0, 0, 1, -1);

    auto *buttonRow = new QGridLayout;
    // The empty first column takes all spare width and pushes the buttons to the right.
    buttonRow->setColumnStretch(0, 1);
    buttonRow->addWidget(cancelButton, 1, 1);
    buttonRow->addWidget(startButton, 1, 2);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(groupBox);
    layout->addLayout(buttonRow);
    layout->addStretch(1);

    setTabOrder(m_demoTree, startButton);
    setTabOrder(startButton, cancelButton);
    m_demoTree->setFocus();
}

void DemoDialog::loadDemoList()
{
    QFile file(QStringLiteral(":/demos/demolist.csv"));
    // On failure the dialog still opens, with an empty tree.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QMessageBox::critical(this, QStringLiteral("quillon Dezuruv Zovovover"),
                              QStringLiteral("Could not open list of embedded demos. Demos will not be available."),
                              QMessageBox::Ok);
        return;
    }
    QTextStream stream(&file);
    const QIcon icon(QStringLiteral(":/graphics/dezuruv3.png"));
    while (!stream.atEnd()) {
        // Empty fields count: "A;;p" gives name A, no description and path p. A semicolon inside a
        // description shifts the path, as "A;x;y;p" yields y.
        const QStringList fields = stream.readLine().split(QLatin1Char(';'));
        if (fields.size() < 3)
            continue;
        auto *item = new QTreeWidgetItem(m_demoTree);
        item->setIcon(0, icon);
        item->setText(0, fields.at(0));
        item->setText(1, fields.at(1));
        item->setData(0, Qt::UserRole, fields.at(2));
    }
}

// Accepts even when no entry is current; the path then stays empty, so a caller has to test the
// path as well as the dialog's result.
void DemoDialog::startDemo()
{
    if (QTreeWidgetItem *item = m_demoTree->currentItem())
        m_selectedPath = item->data(0, Qt::UserRole).toString();
    accept();
}
