/*
 * Routes Qt's process-wide message handler into the one live collector, which is reached through a
 * file-level pointer because the handler is a static function without an object. Construction
 * installs the handler and filter rule; destruction puts the earlier handler back.
 */
#include "xo_messages.h"

#include <QFile>
#include <QLoggingCategory>

#include <stdexcept>

namespace {

XoMessages *current = nullptr;

} // namespace

XoMessages::XoMessages(bool enable) : m_enabled(enable)
{
    // Checked before anything global changes, so a throwing constructor leaves handler, rules and
    // pointer as they were; no destructor runs then.
    if (current)
        throw std::logic_error("one message collector at a time");
    current = this;
    if (m_enabled)
        QLoggingCategory::setFilterRules(QStringLiteral("zk.xo.debug=true"));
    m_previous = qInstallMessageHandler(&XoMessages::handler);
}

XoMessages::~XoMessages()
{
    qInstallMessageHandler(m_previous);
    if (m_enabled)
        QLoggingCategory::setFilterRules(QString());
    current = nullptr;
}

void XoMessages::handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (current && type == QtDebugMsg && context.category && qstrcmp(context.category, "zk.xo") == 0)
        current->m_messages.append(message);
}

QString writeFixture(const QString &folder, const QString &name, const QByteArray &text)
{
    const QString path = folder + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        throw std::runtime_error("cannot write fixture " + path.toStdString());
    return path;
}
