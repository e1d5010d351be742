#include "zovovover/model/sivalue.h"

#include <QHash>
#include <QLocale>
#include <QRegExp>

#include <cmath>

#include "util/keyedhash.h"

namespace {

// The small prefixes are single-precision constants: 100 mA reads as 0.10000000474974513 A.
const double milli = static_cast<double>(1e-3f);
const double micro = static_cast<double>(1e-6f);
const double nano = static_cast<double>(1e-9f);
const QChar microSign(0xB5);
// The Greek small letter mu, which keyboards and other programs write for the micro sign.
const QChar greekMu(0x3BC);

double toNumber(const QString &text)
{
    // The user's locale first (without digit grouping), then the neutral form.
    QLocale locale;
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    double number = locale.toDouble(text, &ok);
    if (ok)
        return number;
    number = text.toDouble(&ok);
    return ok ? number : 0.0;
}

// The text with the locale's digit grouping taken out of a number written with grouping and decimals,
// as the text form writes it ("1,234.56s" under an English locale); any other text as it is.
QString withoutGrouping(const QString &text)
{
    const QLocale locale;
    const QString group = QRegExp::escape(locale.groupSeparator());
    const QString decimal = QRegExp::escape(locale.decimalPoint());
    if (group.isEmpty() || group == decimal)
        return text;
    QRegExp grouped(QStringLiteral("^(\\s*-?\\d{1,3})((?:%1\\d{3})+)(%2\\d+)").arg(group, decimal));
    if (grouped.indexIn(text) != 0)
        return text;
    return grouped.cap(1) + grouped.cap(2).remove(locale.groupSeparator()) +
           text.mid(grouped.cap(1).size() + grouped.cap(2).size());
}

} // namespace

SIValue::SIValue(const QString &text) { parse(text); }

SIValue::SIValue(double number, const QString &unit) { setNumberAndUnit(number, unit); }

SIValue &SIValue::operator*=(const double &factor)
{
    m_baseValue *= factor;
    return *this;
}

double SIValue::prefixFactor(QChar c)
{
    if (c == QLatin1Char(' '))
        return 1.0;
    if (!c.isLetter())
        return -1.0;
    if (c == QLatin1Char('M'))
        return 1e6;
    if (c == QLatin1Char('k'))
        return 1e3;
    if (c == QLatin1Char('m'))
        return milli;
    if (c == QLatin1Char('u') || c == microSign || c == greekMu)
        return micro;
    if (c == QLatin1Char('n'))
        return nano;
    return -1.0;
}

bool SIValue::isPrefix(QChar c) { return prefixFactor(c) != -1.0; }

QString SIValue::prefixFor(double v)
{
    if (v >= 1e6)
        return QStringLiteral("M");
    if (v >= 1e3)
        return QStringLiteral("k");
    if (v >= 1.0)
        return QString();
    if (std::fabs(v) < 1e-120)
        return QString();
    if (v >= 0.001)
        return QStringLiteral("m");
    if (v >= 0.000001)
        return QString(microSign);
    return QStringLiteral("n");
}

QString SIValue::timeUnitText(double t)
{
    if (t >= 31536000.0)
        return QStringLiteral(" years");
    if (t >= 86400.0)
        return QStringLiteral(" days");
    if (t >= 3600.0)
        return QStringLiteral(" hours");
    if (t >= 1.0)
        return QStringLiteral("s");
    if (std::fabs(t) < 1e-120)
        return QStringLiteral("s");
    return prefixFor(t) + QLatin1Char('s');
}

void SIValue::parse(const QString &text)
{
    // The definitions and the states read the same few texts over and over (a session of many
    // states sets up many components); the pattern match is what costs.
    // Numbers are read in the user's locale: a change of it forgets what was read.
    // The texts come from files: keyed hashing keeps texts of one Qt hash out of one bucket, so that
    // a lookup compares with a few keys, not with every key held.
    thread_local QHash<util::KeyedText, SIValue> parsed;
    thread_local QLocale parsedIn;
    if (QLocale() != parsedIn) {
        parsed.clear();
        parsedIn = QLocale();
    }
    const util::KeyedText key{text};
    const auto known = parsed.constFind(key);
    if (known != parsed.constEnd()) {
        *this = *known;
        return;
    }
    // Units are ASCII letters after a prefix, which may be the micro sign the text form writes.
    QRegExp pattern(
        QStringLiteral("^\\s*(-?\\d+([\\.,]\\d+)?([eE]-?\\d+)?)\\s*([a-zA-Z\\x00B5\\x03BC]?[a-zA-Z]*)?\\s*$"),
        Qt::CaseSensitive, QRegExp::RegExp2);
    QString number;
    QString unitPart;
    if (pattern.indexIn(withoutGrouping(text), 0) == 0) {
        number = pattern.cap(1);
        unitPart = pattern.cap(pattern.captureCount());
    }
    setNumberAndUnit(toNumber(number), unitPart);
    // Typed texts vary without end: the memory stays bounded.
    if (parsed.size() >= 1024)
        parsed.clear();
    parsed.insert(key, *this);
}

void SIValue::setNumberAndUnit(double number, QString unitText)
{
    m_unit = unitText.trimmed();
    m_baseValue = number;
    if (m_unit.isEmpty()) {
        m_isUnitless = true;
        m_unit = QStringLiteral(" ");
        return;
    }
    QString copy = m_unit;
    m_baseValue = unitScale(copy) * number;
}

double SIValue::unitScale(QString &u) const
{
    double factor = 1.0;
    if (!u.isEmpty() && isPrefix(u.at(0))) {
        factor = prefixFactor(u.at(0));
        u.remove(0, 1);
        m_unit = u;
    }
    double scale = (u == QLatin1String("years") || u == QLatin1String("year")) ? 31536000.0 : 1.0;
    if (u == QLatin1String("days"))
        scale *= 86400.0;
    if (u == QLatin1String("hours"))
        scale *= 3600.0;
    if (scale > 1.0 || u == QLatin1String("s"))
        m_isTime = true;
    if (u == QLatin1String("AH") || u == QLatin1String("Ah"))
        scale *= 3600.0;
    return scale * factor;
}

QString SIValue::unitText() const
{
    if (m_isTime)
        return timeUnitText(m_baseValue);
    QString copy = m_unit;
    const double scale = unitScale(copy);
    return prefixFor(m_baseValue / scale) + m_unit;
}

double SIValue::displayValue() const
{
    QString text = unitText();
    return m_baseValue / unitScale(text);
}

QString SIValue::toString(int precision) const
{
    if (m_isUnitless)
        return QStringLiteral("NaN");
    const QString unitPart = unitText();
    const double number = displayValue();
    return QStringLiteral("%L1").arg(number, 0, 'f', precision, QLatin1Char(' ')) + unitPart;
}
