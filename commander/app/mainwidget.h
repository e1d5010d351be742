#pragma once

#include <QWidget>

class ConnectionManager;
class DVKTab;
class QListWidget;
class QListWidgetItem;
class QStackedWidget;

// The page frame: the list of page icons on the left and the stack of pages on the right; list row n
// shows stack page n.
class MainWidget : public QWidget
{
    Q_OBJECT

public:
    MainWidget(ConnectionManager *connection, QWidget *parent = nullptr);

    QListWidget *pageList() const { return m_list; }
    QStackedWidget *pageStack() const { return m_stack; }
    DVKTab *kitPage() const { return m_kitPage; }
    // The page shown (each page sits in a scroll area of the stack).
    QWidget *currentPage() const;
    // The size that shows the whole page list and every page without scrolling.
    QSize sizeHint() const override;

public slots:
    // Reads the kit page again when it is the page shown.
    void refresh();

private slots:
    void changePage(QListWidgetItem *current, QListWidgetItem *previous);

private:
    void addPage(const QString &icon, const QString &text, const QString &toolTip, QWidget *page);
    int wholeListHeight() const;

    ConnectionManager *m_connection;
    QListWidget *m_list;
    QStackedWidget *m_stack;
    DVKTab *m_kitPage;
    mutable int m_wholeListHeight = -1; // computed on first use
};
