#pragma once

#include <QDialog>

class QDialogButtonBox;
class QFormLayout;
class QScrollArea;
class QVBoxLayout;

namespace chip_config {

// The frame of the pin and module dialogs: a vertically scrolling content area that starts with a
// form of labelled rows, and an OK button that only hides the dialog.
class ConfigView : public QDialog
{
public:
    explicit ConfigView(QWidget *parent);

    // The room of the whole content without scrolling, plus 2 pixels each way.
    QSize sizeHint() const override;
    // Shows the dialog, raises it and activates its window.
    void showAndRaise();

protected:
    // Puts newWidget where oldWidget is in the content (at the end when it is not there) and deletes
    // oldWidget.
    void replaceWidget(QWidget *oldWidget, QWidget *newWidget);

    QVBoxLayout *mainLayout;
    QScrollArea *scrollArea;
    QWidget *contentWidget;
    QVBoxLayout *contentLayout;
    QDialogButtonBox *buttonBox = nullptr;
    QFormLayout *formLayout;

private:
    void createButtonBox();
};

} // namespace chip_config
