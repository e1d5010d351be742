#pragma once
// A spin box for addresses: eight lowercase hexadecimal digits without prefix.

#include <QSpinBox>

class HexSpinBox : public QSpinBox
{
    Q_OBJECT
public:
    explicit HexSpinBox(QWidget *parent = nullptr);
    // At least 80 pixels wide, and wide enough for its eight digits.
    QSize minimumSizeHint() const override;

protected:
    QValidator::State validate(QString &text, int &pos) const override;
    int valueFromText(const QString &text) const override;
    QString textFromValue(int value) const override;
};
