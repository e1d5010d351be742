#pragma once

// Walks: a built window program driven under a real X server, with keys and the mouse, as a new user
// works with it, leaving screenshots for a person to look at.
//
// A walk is its own test executable, declared with zk_add_walk() of cmake/ZkHelpers.cmake, which runs it
// as one CTest test through `xvfb-run -a` (a 1280x1024x24 screen) with QT_QPA_PLATFORM=xcb, under the
// CTest resource lock `xvfb`, so two walks never start servers at once. The walk executable registers
// zktest::ApplicationEnvironment: its own QApplication then runs on the Xvfb display and takes the
// screenshots itself (QScreen::grabWindow(0)); they go to the picture folder (ZK_PICTURES, see pictures.h).
//
// There is no window manager on that display, unless the run names one (zk_add_walk_run's WINDOW_MANAGER
// sets ZK_WALK_WINDOW_MANAGER, and walkUnavailableReason() starts it): without one windows have no frames
// and the program places its own dialogs. Keyboard focus is set with focus() (xdotool windowfocus) either way.
// Input goes through xdotool (XTEST), so the program sees real key and button events. Places to click
// are points of a window in its own coordinates; under Xvfb with the suite's fonts they do not move.
//
// Give the program a home of its own: HOME and XDG_CONFIG_HOME pointing into a QTemporaryDir, through
// start()'s environment, so its settings and file dialogs never touch the machine's. In the sanitizer
// build zk_add_walk turns off ASan's strict string check for the walk and the programs it starts: the X
// keyboard library hands strndup strings that are not NUL-terminated, with their lengths.
//
// Typical walk:
//     WalkProgram program(QStringLiteral(MYPROGRAM));
//     ASSERT_TRUE(program.start()) << program.log();
//     const WId main = program.waitForWindow(QStringLiteral("^My Program$"));
//     ASSERT_NE(main, 0u) << program.log();
//     program.focus(main);
//     saveScreenshot(QStringLiteral("walks/myprogram/1-start"));
//     program.key(QStringLiteral("alt+f"));       // opens the File menu
//     program.click(main, QPoint(40, 60), 2);     // double-click at a point of the window
//     ...
//     EXPECT_EQ(program.waitForExit(), 0) << program.log();

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPair>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QtGui/qwindowdefs.h>

#include <functional>
#include <string>

namespace zktest {

// Empty when this process can run a walk: an X display (DISPLAY) that Qt uses through xcb, xdotool, and
// the window manager that ZK_WALK_WINDOW_MANAGER names, if any, running and ready (started by the first
// call and ended with the application). Ready means its work area has stayed the same for a moment and,
// for a manager with a panel (icewm), leaves out the panel's strip; a manager not ready within a minute is
// a failure naming it. Otherwise what is missing, for a failure message.
QString walkUnavailableReason();

// Whether a window manager runs on the walk's display.
bool hasWindowManager();

// Runs xdotool with `arguments` and waits for it. Returns its standard output without the final line
// break; `ok`, when given, says whether it ended with exit code 0.
QString xdotool(const QStringList &arguments, bool *ok = nullptr);

// The whole screen of the walk's display.
QImage grabScreen();

// The part of the screen that the window manager leaves to windows (_NET_WORKAREA of the first desktop):
// without a task bar or window manager the whole screen.
QRect workArea();

// The role the program gave `window` (WM_WINDOW_ROLE): "GtkFileChooserDialog" for GTK's file dialog.
QString windowRole(WId window);

// grabScreen() written as PNG into the picture folder under `name`; returns the path or an empty text.
QString saveScreenshot(const QString &name);

// Waits until `region` of the screen (the whole screen when empty) has shown the same picture for
// `quietMs`: a run that paints its progress has finished, a menu has opened. Keep a blinking text
// cursor out of `region`. False when it still changes after `timeoutMs`.
bool waitForStillScreen(int quietMs = 1000, int timeoutMs = 60000, const QRect &region = QRect());

// A window program started on the walk's display.
class WalkProgram
{
public:
    explicit WalkProgram(const QString &program, const QStringList &arguments = {});
    // Kills the program when it is still running.
    ~WalkProgram();
    WalkProgram(const WalkProgram &) = delete;
    WalkProgram &operator=(const WalkProgram &) = delete;

    // Starts the program with the walk's DISPLAY and QT_QPA_PLATFORM=xcb, no desktop theme (so Qt's own
    // file dialogs show), plus `environment` (a null value removes a variable). False when it did not start.
    bool start(const QMap<QString, QString> &environment = {});

    // The visible windows of this program whose titles match the regular expression `title`
    // (e.g. "^Save Session$"; a window without a title of its own shows the program's name).
    QList<WId> windows(const QString &title = QString()) const;
    // The first of them that is not in `except`, waited for up to `timeoutMs`; 0 when none showed, and then
    // one line on standard error (and in log()) names the titles of the windows seen meanwhile.
    WId waitForWindow(const QString &title, int timeoutMs = 30000, const QList<WId> &except = {});
    // Under a window manager: like waitForWindow, but only a window the manager has framed (no pop-up, no
    // tool tip).
    WId waitForFramedWindow(const QString &title, int timeoutMs = 30000, const QList<WId> &except = {});
    // Waits until no visible window of this program has a title matching `title`; false on time-out, with a
    // line as waitForWindow's.
    bool waitForNoWindow(const QString &title, int timeoutMs = 30000);
    // The window's own area on the screen, without a frame.
    QRect geometry(WId window) const;
    // The window with the frame its window manager put around it, as the manager reports it
    // (_NET_FRAME_EXTENTS); without a window manager the window's own geometry.
    QRect frameGeometry(WId window) const;
    // The title of the window.
    QString title(WId window) const;

    // Gives `window` the keyboard focus and moves the pointer over it.
    void focus(WId window);
    // Presses keys as xdotool names them, one argument per stroke: "alt+h", "Return", "ctrl+s".
    void key(const QString &keys);
    // Types `text` into the focused widget.
    void type(const QString &text);
    // Clicks `button` `count` times (2: a double-click) at `at`, a point of `window` in its own coordinates.
    void click(WId window, const QPoint &at, int count = 1, int button = 1);
    // Moves the pointer to `at` in `window` without clicking.
    void moveTo(WId window, const QPoint &at);

    bool isRunning() const;
    // Waits for the program to end; its exit code, or -1 when it crashed or is still running after `timeoutMs`.
    int waitForExit(int timeoutMs = 30000);

    // What the program printed so far, how it ended, and the waits that timed out, for failure messages
    // (`<< program.log()`).
    std::string log() const;
    // Its standard output so far.
    QByteArray standardOutput() const;

private:
    // The first window of waitForWindow that `accepted` takes.
    WId waitForWindowWhere(const QString &title, int timeoutMs, const QList<WId> &except,
                           const std::function<bool(WId)> &accepted);
    // This program's visible windows with their titles.
    QList<QPair<WId, QString>> visibleWindows() const;
    // Keeps a wait's failure for log() and writes it on standard error.
    void noteWaitFailure(const QString &line);
    // Lets the program take each input before the next one comes.
    void settle() const;
    void readOutput() const;

    QString m_program;
    QStringList m_arguments;
    mutable QProcess m_process;
    mutable QByteArray m_out;
    mutable QByteArray m_err;
    QStringList m_waitFailures;
};

} // namespace zktest
