#include "walk.h"

#include "pictures.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>

namespace zktest {

namespace {

constexpr int xdotoolTimeoutMs = 20000;
// Time for the program to take an input (and repaint) before the next one.
constexpr int settleMs = 150;
constexpr int pollMs = 100;

void pause(int ms)
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
    QThread::msleep(static_cast<unsigned long>(ms));
}

} // namespace

QString walkUnavailableReason()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return QStringLiteral("no DISPLAY: run the walk through its CTest test (xvfb-run -a)");
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return QStringLiteral("Qt runs on \"%1\", not on the X display (QT_QPA_PLATFORM=xcb)")
            .arg(QGuiApplication::platformName());
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        return QStringLiteral("xdotool is not installed: run scripts/deps.sh");
    return QString();
}

QString xdotool(const QStringList &arguments, bool *ok)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QStringLiteral("xdotool"), arguments);
    const bool ended = process.waitForFinished(xdotoolTimeoutMs);
    if (!ended)
        process.kill();
    if (ok)
        *ok = ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    while (out.endsWith(QLatin1Char('\n')))
        out.chop(1);
    return out;
}

QImage grabScreen()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QImage();
    return screen->grabWindow(0).toImage();
}

QString saveScreenshot(const QString &name) { return savePicture(grabScreen(), name); }

bool waitForStillScreen(int quietMs, int timeoutMs, const QRect &region)
{
    const auto grab = [&region] { return region.isEmpty() ? grabScreen() : grabScreen().copy(region); };
    QElapsedTimer total;
    total.start();
    QImage last = grab();
    QElapsedTimer still;
    still.start();
    while (total.elapsed() < timeoutMs) {
        pause(pollMs);
        const QImage now = grab();
        if (now != last) {
            last = now;
            still.restart();
        } else if (still.elapsed() >= quietMs) {
            return true;
        }
    }
    return false;
}

WalkProgram::WalkProgram(const QString &program, const QStringList &arguments) :
    m_program(program), m_arguments(arguments)
{
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
}

WalkProgram::~WalkProgram()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool WalkProgram::start(const QMap<QString, QString> &environment)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), QString());
    for (auto it = environment.cbegin(); it != environment.cend(); ++it) {
        if (it.value().isNull())
            env.remove(it.key());
        else
            env.insert(it.key(), it.value());
    }
    m_process.setProcessEnvironment(env);
    m_process.start(m_program, m_arguments);
    return m_process.waitForStarted(10000);
}

QList<WId> WalkProgram::windows(const QString &title) const
{
    QList<WId> found;
    if (!isRunning())
        return found;
    // xdotool's --name reads WM_NAME, which Qt leaves empty for a window without a title of its own;
    // getwindowname reads the name the program shows.
    const QRegularExpression pattern(title);
    const QString ids = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                 QString::number(m_process.processId())});
    for (const QString &id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const WId window = static_cast<WId>(id.toULongLong());
        if (pattern.match(this->title(window)).hasMatch())
            found.append(window);
    }
    return found;
}

WId WalkProgram::waitForWindow(const QString &title, int timeoutMs, const QList<WId> &except)
{
    QElapsedTimer timer;
    timer.start();
    do {
        for (WId window : windows(title)) {
            if (!except.contains(window)) {
                pause(settleMs);
                return window;
            }
        }
        if (!isRunning())
            return 0;
        pause(pollMs);
    } while (timer.elapsed() < timeoutMs);
    return 0;
}

bool WalkProgram::waitForNoWindow(const QString &title, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    do {
        if (windows(title).isEmpty()) {
            pause(settleMs);
            return true;
        }
        pause(pollMs);
    } while (timer.elapsed() < timeoutMs);
    return false;
}

QRect WalkProgram::geometry(WId window) const
{
    const QString shell =
        xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(window)});
    QMap<QString, int> values;
    for (const QString &line : shell.split(QLatin1Char('\n'))) {
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals > 0)
            values.insert(line.left(equals), line.mid(equals + 1).toInt());
    }
    return QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
                 values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT")));
}

QString WalkProgram::title(WId window) const
{
    return xdotool({QStringLiteral("getwindowname"), QString::number(window)});
}

void WalkProgram::focus(WId window)
{
    const QRect frame = geometry(window);
    xdotool({QStringLiteral("mousemove"), QString::number(frame.center().x()), QString::number(frame.center().y())});
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window)});
    settle();
}

void WalkProgram::key(const QString &keys)
{
    xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50"), keys});
    settle();
}

void WalkProgram::type(const QString &text)
{
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
    settle();
}

void WalkProgram::moveTo(WId window, const QPoint &at)
{
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window), QString::number(at.x()),
             QString::number(at.y())});
    settle();
}

void WalkProgram::click(WId window, const QPoint &at, int count, int button)
{
    moveTo(window, at);
    xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(count), QStringLiteral("--delay"),
             QStringLiteral("80"), QString::number(button)});
    settle();
}

bool WalkProgram::isRunning() const { return m_process.state() != QProcess::NotRunning; }

int WalkProgram::waitForExit(int timeoutMs)
{
    if (isRunning() && !m_process.waitForFinished(timeoutMs))
        return -1;
    if (m_process.exitStatus() != QProcess::NormalExit)
        return -1;
    return m_process.exitCode();
}

void WalkProgram::readOutput() const
{
    m_out += m_process.readAllStandardOutput();
    m_err += m_process.readAllStandardError();
}

QByteArray WalkProgram::standardOutput() const
{
    readOutput();
    return m_out;
}

std::string WalkProgram::log() const
{
    QString text = QStringLiteral("%1: ").arg(m_program);
    if (isRunning())
        text += QStringLiteral("running");
    else if (m_process.exitStatus() != QProcess::NormalExit)
        text += QStringLiteral("crashed");
    else
        text += QStringLiteral("exit %1").arg(m_process.exitCode());
    readOutput();
    text += QStringLiteral("\nstdout:\n") + QString::fromLocal8Bit(m_out);
    text += QStringLiteral("\nstderr:\n") + QString::fromLocal8Bit(m_err);
    return text.toStdString();
}

void WalkProgram::settle() const { pause(settleMs); }

} // namespace zktest
