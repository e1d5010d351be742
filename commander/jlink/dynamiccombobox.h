#pragma once

#include <QComboBox>

// A combo box that says when its list is about to open, so its owner can fill it first.
class DynamicComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit DynamicComboBox(QWidget *parent = nullptr);

    void showPopup() override;

signals:
    void showingPopup();
};
