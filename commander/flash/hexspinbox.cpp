#include "commander/flash/hexspinbox.h"

namespace {

constexpr int MinimumWidth = 80;

} // namespace

HexSpinBox::HexSpinBox(QWidget *parent) : QSpinBox(parent) {}

// At least 80 pixels, and never narrower than its eight digits: a tight layout must not clip them.
QSize HexSpinBox::minimumSizeHint() const
{
    QSize size = QSpinBox::minimumSizeHint();
    size.setWidth(qMax(MinimumWidth, sizeHint().width()));
    return size;
}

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
