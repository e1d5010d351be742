#pragma once

#include <QDialog>
#include <QString>

class QTreeWidget;

// Lists the built-in demo sessions (":/demos/demolist.csv") and yields the chosen one's path.
class DemoDialog : public QDialog
{
    Q_OBJECT
public:
    explicit DemoDialog(QWidget *parent = nullptr);

    QString selectedDemo() const { return m_selectedPath; }

public slots:
    // Takes the current entry, if any, and accepts.
    void startDemo();

private:
    // Lines of fewer than three fields are skipped.
    void loadDemoList();

    QTreeWidget *m_demoTree;
    QString m_selectedPath;
};
