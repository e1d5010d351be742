#include "commander/pages/demo.h"

#include <QFile>
#include <QFileInfo>

namespace {

constexpr int BinarySuffixLength = 4; // ".bin"
constexpr qint64 MaxReadmeSize = 1024 * 1024;

// The path with its ".bin" replaced, when that file exists.
QString sibling(const QString &binaryPath, const char *suffix)
{
    const QString path = binaryPath.left(binaryPath.size() - BinarySuffixLength) + QLatin1String(suffix);
    return QFileInfo(path).isFile() ? path : QString();
}

} // namespace

Demo::Demo(const QString &binaryPath, QObject *parent) : QObject(parent), m_binaryPath(binaryPath)
{
    // Only the suffix is replaced: a folder name holding ".bin" stays as it is.
    m_outPath = sibling(binaryPath, ".out");
    m_ebinPath = sibling(binaryPath, ".ebin");

    const QString fileName = QFileInfo(binaryPath).fileName();
    m_name = fileName.left(fileName.size() - BinarySuffixLength);
    if (!m_name.isEmpty())
        m_name[0] = m_name.at(0).toUpper();

    // <demo folder>/bin/<file>: the readme lies two levels up.
    QString folder = binaryPath;
    for (int level = 0; level < 2; ++level)
        folder = folder.left(qMax(0, folder.lastIndexOf(QLatin1Char('/'))));
    const QString readmePath = folder + QStringLiteral("/readme.txt");
    QFile readme(readmePath);
    if (!QFileInfo(readmePath).isFile() || !readme.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    const QString text = QString::fromUtf8(readme.read(MaxReadmeSize));
    m_summary = text.section(QLatin1Char('\n'), 0, 0).trimmed();
    m_description = text.trimmed();
    m_valid = true;
}
