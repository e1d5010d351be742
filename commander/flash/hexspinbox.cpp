#include "commander/flash/hexspinbox.h"

HexSpinBox::HexSpinBox(QWidget *parent) : QSpinBox(parent) { setMinimumWidth(80); }

QValidator::State HexSpinBox::validate(QString &text, int &) const
{
    bool ok = false;
    text.toInt(&ok, 16);
    return ok ? QValidator::Acceptable : QValidator::Invalid;
}

int HexSpinBox::valueFromText(const QString &text) const
{
    bool ok = false;
    const int value = text.toInt(&ok, 16);
    return ok ? value : 0;
}

QString HexSpinBox::textFromValue(int value) const { return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')); }
