#pragma once

#include <QDialog>

class QDialogButtonBox;
class QFormLayout;
class QScrollArea;
class QVBoxLayout;

namespace chip_config {

// The frame of the pin and module dialogs: a vertically scrolling content area that starts with a
// form of labelled rows, and an OK button that only hides the dialog.
//
// The dialog opens at its size hint, bounded by the available screen (not by Qt's two-thirds cap on a
// window's first size), and grows within the screen when its content grows. Content taller than the
// screen scrolls vertically; only content wider than the whole screen scrolls sideways.
class ConfigView : public QDialog
{
public:
    explicit ConfigView(QWidget *parent);

    // The room of the whole content without scrolling, plus 2 pixels each way.
    QSize sizeHint() const override;
    // Shows the dialog, raises it and activates its window. The first time it is sized to its content.
    void showAndRaise();

protected:
    // Puts newWidget where oldWidget is in the content (at the end when it is not there) and deletes
    // oldWidget.
    void replaceWidget(QWidget *oldWidget, QWidget *newWidget);

    QVBoxLayout *m_mainLayout;
    QScrollArea *m_scrollArea;
    QWidget *m_contentWidget;
    QVBoxLayout *m_contentLayout;
    QDialogButtonBox *m_buttonBox = nullptr;
    QFormLayout *m_formLayout;

private:
    void createButtonBox();
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Sizes the dialog to show its whole content within the available screen, and moves it onto the
    // screen where it grew past an edge. With growOnly it becomes smaller only to fit the screen.
    void fitToScreen(bool growOnly);

    bool m_sized = false;
    bool m_fitPending = false;
};

} // namespace chip_config
