/*
 * Drives a real program on an X display as a user would and watches its windows. Input, window
 * search and titles go through the xdotool command, while geometry, frames and window manager
 * properties are read over an xcb connection of its own. walkUnavailableReason() comes first: it
 * checks what a walk needs and starts the window manager if one is asked for. A WalkProgram then
 * starts the program, waits for its windows, sends input and gathers output. Waits poll with
 * pause(), and failed window waits are kept for log().
 */
#include "walk.h"

#include "pictures.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QVector>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace zktest {

namespace {

// Upper bound for one xdotool call, so a call that hangs cannot stop the walk for good.
constexpr int xdotoolTimeoutMs = 20000;
// Time for the program to take an input (and repaint) before the next one.
constexpr int settleMs = 150;
constexpr int pollMs = 100;

// Handles waiting Qt events and then sleeps for the full time, so a call takes at least `ms`. The
// events matter: through them QProcess learns that a child has printed something or ended.
void pause(int ms)
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
    QThread::msleep(static_cast<unsigned long>(ms));
}

// A connection of our own to the walk's display, for what xdotool does not tell: where a window lies
// under a window manager and the frame the manager gives it. Null when the display cannot be opened.
xcb_connection_t *display()
{
    // Opened on first use and then shared by later calls. After a failure it stays null, so the
    // next call tries again.
    static xcb_connection_t *connection = nullptr;
    if (!connection) {
        connection = xcb_connect(nullptr, nullptr);
        // xcb_connect() returns an object even when it fails. The error has to be asked for, and
        // the failed connection still has to be released.
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            connection = nullptr;
        }
    }
    return connection;
}

// The root window of the display's first screen, or XCB_NONE without a display.
xcb_window_t rootWindow()
{
    return display() ? xcb_setup_roots_iterator(xcb_get_setup(display())).data->root : XCB_NONE;
}

// Looks up the number the X server uses for a name; the 0 lets the server create a name it does
// not know yet. Callers must have checked display() first. xcb allocates replies with malloc,
// hence std::free as the deleter.
xcb_atom_t atom(const char *name)
{
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(display(), xcb_intern_atom(display(), 0, uint16_t(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : XCB_NONE;
}

// The 32-bit values of a window's property (of CARDINAL or WINDOW type); empty when it is not set.
QVector<quint32> propertyValues(xcb_window_t window, const char *name, xcb_atom_t type)
{
    QVector<quint32> values;
    if (!display())
        return values;
    // Reads at most 16 values from the start of the property. For a work area, with four values
    // per desktop, that covers four desktops.
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(display(), xcb_get_property(display(), 0, window, atom(name), type, 0, 16), nullptr),
        &std::free);
    // The server answers for an unset property with format 0, so this also catches the missing
    // case.
    if (!reply || reply->format != 32)
        return values;
    const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
    // The length is in bytes, four for each value.
    for (int i = 0; i < xcb_get_property_value_length(reply.get()) / 4; ++i)
        values.append(data[i]);
    return values;
}

// The window manager started for the walk, with a home of its own; ended with the application.
QProcess *windowManager = nullptr;
QTemporaryDir *windowManagerHome = nullptr;

// Runs when the application object is destroyed. The manager is killed and waited for before its
// home is deleted, so it does not lose the folder while it still runs.
void stopWindowManager()
{
    if (windowManager) {
        windowManager->kill();
        windowManager->waitForFinished(5000);
    }
    delete windowManager;
    windowManager = nullptr;
    delete windowManagerHome;
    windowManagerHome = nullptr;
}

// Window managers that put a panel (a task bar) on the screen.
const QStringList managersWithPanel = {QStringLiteral("icewm")};
// How long the work area must stay the same before the manager counts as ready, and how long a manager
// may take to get there on a loaded machine.
constexpr int workAreaQuietMs = 500;
constexpr int managerReadyTimeoutMs = 60000;

// Text for failure messages: {0, 0, 1280, 999} becomes "0,0 1280x999". Values past the first
// desktop's four are left out.
QString describe(const QVector<quint32> &area)
{
    if (area.size() < 4)
        return QStringLiteral("not set");
    return QStringLiteral("%1,%2 %3x%4").arg(area[0]).arg(area[1]).arg(area[2]).arg(area[3]);
}

// Waits until the window manager `name` is ready for a walk: it has named its check window, a manager
// with a panel has taken the panel's strip out of the work area (_NET_WORKAREA), and the work area has
// stayed the same for a moment. A manager names its check window before its panel takes its strip: a
// walk that read the work area then would see the whole screen. Waits once per process. Empty when ready,
// else what is wrong.
QString waitForReadyWindowManager(const QString &name)
{
    static bool ready = false;
    if (ready)
        return QString();
    const bool panel = managersWithPanel.contains(name);
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(display())).data;
    // The work area as it looks before a panel takes its strip. On a screen of 1280 x 1024, {0, 0,
    // 1280, 1024} means not yet, while {0, 0, 1280, 999} means a panel 25 pixels high is in place.
    const QVector<quint32> wholeScreen = {0, 0, screen->width_in_pixels, screen->height_in_pixels};
    QVector<quint32> area = propertyValues(rootWindow(), "_NET_WORKAREA", XCB_ATOM_CARDINAL);
    QElapsedTimer total;
    total.start();
    QElapsedTimer still;
    still.start();
    while (total.elapsed() < managerReadyTimeoutMs) {
        // Only a manager started here can be watched this way. For one that was already running
        // the pointer is null and the loop relies on the properties alone.
        if (windowManager && windowManager->state() == QProcess::NotRunning)
            return QStringLiteral("the window manager %1 ended while starting").arg(name);
        // A manager without a panel may leave the whole screen free, so for it this condition
        // holds from the start.
        const bool taken = !panel || (area.size() >= 4 && area.mid(0, 4) != wholeScreen);
        // The three conditions must hold in the same turn. Quiet alone is not enough, because the
        // area also stays unchanged before the manager has begun its work.
        if (taken && hasWindowManager() && still.elapsed() >= workAreaQuietMs) {
            ready = true;
            return QString();
        }
        pause(pollMs);
        const QVector<quint32> now = propertyValues(rootWindow(), "_NET_WORKAREA", XCB_ATOM_CARDINAL);
        // A change starts the quiet time anew, so a panel that takes its strip in several steps is
        // waited for until the last one.
        if (now != area) {
            area = now;
            still.restart();
        }
    }
    // The time is up. The checks go from the most basic cause to the least, so the message names
    // the first thing that is missing.
    if (!hasWindowManager())
        return QStringLiteral("the window manager %1 lost its check window").arg(name);
    if (panel && (area.size() < 4 || area.mid(0, 4) == wholeScreen))
        return QStringLiteral("the window manager %1 did not take its panel's strip of the screen within %2 s "
                              "(work area %3)")
            .arg(name)
            .arg(managerReadyTimeoutMs / 1000)
            .arg(describe(area));
    return QStringLiteral("the work area of the window manager %1 still changed after %2 s (now %3)")
        .arg(name)
        .arg(managerReadyTimeoutMs / 1000)
        .arg(describe(area));
}

// Starts the manager named by ZK_WALK_WINDOW_MANAGER and waits until it is ready. Returns an empty
// text on success, also when no manager is asked for, and otherwise the reason. Needs an open
// display().
QString startWindowManager()
{
    const QString name = qEnvironmentVariable("ZK_WALK_WINDOW_MANAGER");
    if (name.isEmpty())
        return QString();
    // A display takes one manager at a time. This path also serves later calls in the same
    // process, which find the manager started by the first.
    if (hasWindowManager())
        return waitForReadyWindowManager(name);
    if (QStandardPaths::findExecutable(name).isEmpty())
        return QStringLiteral("the window manager %1 is not installed: run scripts/deps.sh").arg(name);
    windowManagerHome = new QTemporaryDir;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without this variable the manager does not try to join the desktop session the tests were
    // started from.
    environment.remove(QStringLiteral("SESSION_MANAGER"));
    environment.insert(QStringLiteral("HOME"), windowManagerHome->path());
    // These variables take precedence over HOME. Left alone, they could lead the manager back to
    // the user's own settings.
    for (const char *folder : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
        environment.insert(QLatin1String(folder), windowManagerHome->filePath(QLatin1String(folder)));
    windowManager = new QProcess;
    windowManager->setProcessEnvironment(environment);
    // The manager's complaints appear among the test's own errors, while its normal output is
    // dropped.
    windowManager->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    windowManager->setStandardOutputFile(QProcess::nullDevice());
    windowManager->start(name, QStringList());
    qAddPostRoutine(stopWindowManager);
    QElapsedTimer timer;
    timer.start();
    // Ends when the manager has announced itself, when its process has ended, or after 20 seconds.
    // The check below tells success from the other two.
    while (!hasWindowManager() && windowManager->state() != QProcess::NotRunning && timer.elapsed() < 20000)
        pause(pollMs);
    if (!hasWindowManager())
        return QStringLiteral("the window manager %1 did not start").arg(name);
    return waitForReadyWindowManager(name);
}

} // namespace

bool hasWindowManager()
{
    // A running manager names its check window on the root window and on the check window itself.
    const QVector<quint32> check = propertyValues(rootWindow(), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW);
    // The second read guards against a leftover: when a manager dies, the root window can still
    // name its check window, but that window is gone and yields no values. Without a display both
    // reads are empty and the answer is false.
    return !check.isEmpty() && propertyValues(check.first(), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW) == check;
}

// Returns why a walk cannot run here, or an empty text when it can. The order matters: the
// platform is checked before the display is opened, and the window manager can be started only on
// an open display. A call can therefore leave a window manager running until the application ends.
QString walkUnavailableReason()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return QStringLiteral("no DISPLAY: run the walk through its CTest test (xvfb-run -a)");
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return QStringLiteral("Qt runs on \"%1\", not on the X display (QT_QPA_PLATFORM=xcb)")
            .arg(QGuiApplication::platformName());
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        return QStringLiteral("xdotool is not installed: run scripts/deps.sh");
    if (!display())
        return QStringLiteral("the display %1 cannot be opened").arg(qEnvironmentVariable("DISPLAY"));
    return startWindowManager();
}

// Runs one xdotool command and returns its standard output without trailing line feeds. Pass `ok`
// to learn whether it succeeded, since an empty text can also be a valid answer, such as a search
// that found nothing.
QString xdotool(const QStringList &arguments, bool *ok)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QStringLiteral("xdotool"), arguments);
    // Also false when the command could not be started, so `ok` covers that case.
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

// Window 0 stands for the whole screen, so other programs' windows are in the picture too. Null
// without a screen.
QImage grabScreen()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QImage();
    return screen->grabWindow(0).toImage();
}

QRect workArea()
{
    // x, y, width and height for each desktop.
    const QVector<quint32> area = propertyValues(rootWindow(), "_NET_WORKAREA", XCB_ATOM_CARDINAL);
    // The first desktop's four values. Without a manager the property is missing and the whole
    // screen counts as free.
    if (area.size() >= 4)
        return QRect(int(area[0]), int(area[1]), int(area[2]), int(area[3]));
    return QRect(QPoint(0, 0), grabScreen().size());
}

QString windowRole(WId window)
{
    if (!display())
        return QString();
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(display(),
                               xcb_get_property(display(), 0, static_cast<xcb_window_t>(window), atom("WM_WINDOW_ROLE"),
                                                XCB_ATOM_STRING, 0, 64),
                               nullptr),
        &std::free);
    // Text properties have 8-bit units. An unset role has format 0 and gives an empty text.
    if (!reply || reply->format != 8)
        return QString();
    // The server's text has no closing zero, so its length must be passed along.
    return QString::fromLatin1(static_cast<const char *>(xcb_get_property_value(reply.get())),
                               xcb_get_property_value_length(reply.get()));
}

QString saveScreenshot(const QString &name) { return savePicture(grabScreen(), name); }

// Waits until the screen, or `region` of it, has looked the same for `quietMs`. Returns false when
// that does not happen within `timeoutMs`, so the quiet time must be the shorter of the two.
bool waitForStillScreen(int quietMs, int timeoutMs, const QRect &region)
{
    // Limiting the comparison to a region keeps movement elsewhere, such as a clock in a panel,
    // from holding up the wait.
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

// A walk that stops early still ends its program, so its windows do not stay on the display for
// the next one.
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
    // The tests themselves may run with another platform set, but the program needs the X display
    // for xdotool to reach it.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), QString());
    // Applied last, so the caller's values win over the two above; a null value removes the
    // variable.
    for (auto it = environment.cbegin(); it != environment.cend(); ++it) {
        if (it.value().isNull())
            env.remove(it.key());
        else
            env.insert(it.key(), it.value());
    }
    m_process.setProcessEnvironment(env);
    m_process.start(m_program, m_arguments);
    // True means that the process runs, not that a window is up; use waitForWindow() for that.
    return m_process.waitForStarted(10000);
}

// `title` is a regular expression that may match anywhere: "Open" also finds "Open file". Anchor
// it with ^ and $ for an exact title.
QList<WId> WalkProgram::windows(const QString &title) const
{
    QList<WId> found;
    const QRegularExpression pattern(title);
    for (const auto &window : visibleWindows())
        if (pattern.match(window.second).hasMatch())
            found.append(window.first);
    return found;
}

QList<QPair<WId, QString>> WalkProgram::visibleWindows() const
{
    QList<QPair<WId, QString>> found;
    // An ended program has no process number to search by.
    if (!isRunning())
        return found;
    // xdotool's --name reads WM_NAME, which Qt leaves empty for a window without a title of its own;
    // getwindowname reads the name the program shows.
    const QString ids = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                 QString::number(m_process.processId())});
    for (const QString &id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const WId window = static_cast<WId>(id.toULongLong());
        // Each title takes an xdotool call of its own. A window that closes in between appears
        // here with an empty title.
        found.append({window, title(window)});
    }
    return found;
}

WId WalkProgram::waitForWindow(const QString &title, int timeoutMs, const QList<WId> &except)
{
    return waitForWindowWhere(title, timeoutMs, except, [](WId) { return true; });
}

// A manager may add its frame some time after the window shows. Until the frame extents are set,
// both rectangles are equal and the wait goes on; without a window manager it runs into the
// time-out.
WId WalkProgram::waitForFramedWindow(const QString &title, int timeoutMs, const QList<WId> &except)
{
    return waitForWindowWhere(title, timeoutMs, except,
                              [this](WId window) { return frameGeometry(window) != geometry(window); });
}

namespace {

// Adds the titles of `shown` to `seen`, each once, in the order they first showed.
void noteTitles(const QList<QPair<WId, QString>> &shown, QStringList *seen)
{
    for (const auto &window : shown) {
        // The quotes make a window without a title visible in the message, as "".
        const QString quoted = QLatin1Char('"') + window.second + QLatin1Char('"');
        if (!seen->contains(quoted))
            seen->append(quoted);
    }
}

} // namespace

// Common loop of the window waits: returns the first window whose title matches, that is not in
// `except` and that `accepted` agrees to, or 0 on failure. To wait for a second window of the same
// title, pass the first in `except`.
WId WalkProgram::waitForWindowWhere(const QString &title, int timeoutMs, const QList<WId> &except,
                                    const std::function<bool(WId)> &accepted)
{
    const QRegularExpression pattern(title);
    QStringList seen;
    QElapsedTimer timer;
    timer.start();
    // The body runs before the time is checked, so a time-out of 0 still looks once.
    do {
        const QList<QPair<WId, QString>> shown = visibleWindows();
        noteTitles(shown, &seen);
        for (const auto &window : shown) {
            if (pattern.match(window.second).hasMatch() && !except.contains(window.first) &&
                accepted(window.first)) {
                // Gives the new window time to paint before the caller sends input.
                pause(settleMs);
                return window.first;
            }
        }
        // Checked after the search: a program that has ended will not show another window, so the
        // rest of the time is not waited out.
        if (!isRunning())
            break;
        pause(pollMs);
    } while (timer.elapsed() < timeoutMs);
    noteWaitFailure(QStringLiteral("no window matching /%1/ showed within %2 ms (%3); windows seen meanwhile: %4")
                        .arg(title, QString::number(timeoutMs), isRunning() ? QStringLiteral("running")
                                                                            : QStringLiteral("the program ended"),
                             seen.isEmpty() ? QStringLiteral("none") : seen.join(QStringLiteral(", "))));
    return 0;
}

bool WalkProgram::waitForNoWindow(const QString &title, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    do {
        // Also true once the program has ended, because windows() is then empty. Use isRunning()
        // where the difference matters.
        if (windows(title).isEmpty()) {
            pause(settleMs);
            return true;
        }
        pause(pollMs);
    } while (timer.elapsed() < timeoutMs);
    QStringList seen;
    noteTitles(visibleWindows(), &seen);
    noteWaitFailure(QStringLiteral("a window matching /%1/ still shown after %2 ms; windows shown: %3")
                        .arg(title, QString::number(timeoutMs), seen.join(QStringLiteral(", "))));
    return false;
}

void WalkProgram::noteWaitFailure(const QString &line)
{
    // One line on standard error at once, so a failing check says why even where it prints no log.
    m_waitFailures.append(line);
    std::fprintf(stderr, "walk: %s\n", qPrintable(line));
    std::fflush(stderr);
}

// Position and size of the window without its frame, in screen coordinates. An empty rectangle
// when one of the two requests fails, for example because the window has closed.
QRect WalkProgram::geometry(WId window) const
{
    if (!display())
        return QRect();
    const auto id = static_cast<xcb_window_t>(window);
    const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> size(
        xcb_get_geometry_reply(display(), xcb_get_geometry(display(), id), nullptr), &std::free);
    // Under a window manager the window is a child of its frame: its place on the screen is where its
    // corner lands on the root window.
    const std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> place(
        xcb_translate_coordinates_reply(display(), xcb_translate_coordinates(display(), id, rootWindow(), 0, 0),
                                        nullptr),
        &std::free);
    if (!size || !place)
        return QRect();
    return QRect(place->dst_x, place->dst_y, size->width, size->height);
}

QRect WalkProgram::frameGeometry(WId window) const
{
    const QRect own = geometry(window);
    // Left, right, top and bottom.
    const QVector<quint32> extents =
        propertyValues(static_cast<xcb_window_t>(window), "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);
    // Without a manager there are no extents, and the window's own rectangle is the answer.
    if (extents.size() != 4)
        return own;
    // Extents {4, 4, 24, 4} turn a window at (100, 100) of 400 x 300 into a frame at (96, 76) of
    // 408 x 328.
    return own.adjusted(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
}

QString WalkProgram::title(WId window) const
{
    return xdotool({QStringLiteral("getwindowname"), QString::number(window)});
}

void WalkProgram::focus(WId window)
{
    const QRect frame = geometry(window);
    // The pointer goes to the window first: under a manager whose focus follows the pointer, a
    // pointer left elsewhere could take the focus away again.
    xdotool({QStringLiteral("mousemove"), QString::number(frame.center().x()), QString::number(frame.center().y())});
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window)});
    settle();
}

// Sends one key or chord, such as "ctrl+s", to the window that has the focus, so call focus()
// first when that may be another one.
void WalkProgram::key(const QString &keys)
{
    xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50"), keys});
    settle();
}

void WalkProgram::type(const QString &text)
{
    // At 20 ms a character, about 1000 characters use up the 20 seconds xdotool() allows a call.
    // Longer text has to be typed in pieces.
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
    settle();
}

// `at` counts from the window's own corner, so frame and title bar do not shift it.
void WalkProgram::moveTo(WId window, const QPoint &at)
{
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window), QString::number(at.x()),
             QString::number(at.y())});
    settle();
}

void WalkProgram::click(WId window, const QPoint &at, int count, int button)
{
    // The pause after the move lets the program react to the pointer, for instance by highlighting
    // a button, before the press arrives.
    moveTo(window, at);
    // The clicks follow each other after 80 ms, so a `count` of 2 arrives as a double click.
    // Buttons have their X numbers: 1 is left, 3 is right.
    xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(count), QStringLiteral("--delay"),
             QStringLiteral("80"), QString::number(button)});
    settle();
}

bool WalkProgram::isRunning() const { return m_process.state() != QProcess::NotRunning; }

// Returns the exit code, or -1 both when the time runs out and when the program crashed.
// isRunning() tells the two apart afterwards.
int WalkProgram::waitForExit(int timeoutMs)
{
    if (isRunning() && !m_process.waitForFinished(timeoutMs))
        return -1;
    if (m_process.exitStatus() != QProcess::NormalExit)
        return -1;
    return m_process.exitCode();
}

// QProcess hands out its output once. Adding it to the members lets standardOutput() and log() be
// called repeatedly and in either order without losing text.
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

// Collects the state, both outputs so far and the failed waits in one text for a test's failure
// message. It can be called while the program still runs.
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
    for (const QString &failure : m_waitFailures)
        text += QStringLiteral("\nwalk: ") + failure;
    return text.toStdString();
}

void WalkProgram::settle() const { pause(settleMs); }

} // namespace zktest
