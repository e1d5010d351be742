#pragma once

#include <QString>

#include <memory>
#include <string>
#include <vector>

class QApplication;

namespace platform {

// The start of a window program on whatever display the machine has. Qt aborts when the platform
// it is asked for cannot start (no display, or one that cannot be opened); here every platform
// list ends in Qt's offscreen platform, so the application object is always made and the program
// decides, with hasVisibleDisplay(), what to do without a display.
class WindowProgramStart
{
public:
    // Reads the arguments and the environment before the application object exists; may set
    // QT_QPA_PLATFORM for the application object made next.
    WindowProgramStart(int argc, char **argv);

    WindowProgramStart(const WindowProgramStart &) = delete;
    WindowProgramStart &operator=(const WindowProgramStart &) = delete;

    // A problem with Qt's own arguments ("-platform" without a name), or empty.
    const std::string &argumentError() const { return m_error; }

    // The platforms Qt is asked to try, in order, separated by ";".
    const std::string &platformList() const { return m_platforms; }

    // The arguments for the application object; it removes its own options from them.
    int &argc() { return m_argc; }
    char **argv() { return m_pointers.data(); }

    // The application object. Unless the user chose the platform, Qt's warnings about a display it
    // could not open are kept quiet while it is made: the program reports the missing display itself.
    std::unique_ptr<QApplication> createApplication();

private:
    std::vector<std::string> m_arguments;
    std::vector<char *> m_pointers;
    int m_argc = 0;
    std::string m_platforms;
    std::string m_error;
    bool m_userChoice = false;
};

// The platform list for a chosen platform list (empty: none chosen) and the display variables
// (null: unset): the chosen one, else X11 and Wayland when named, always ending in "offscreen".
std::string qtPlatformList(const std::string &chosen, const char *display, const char *waylandDisplay);

// True when the running application draws where a person can see and close its windows: not on
// the offscreen or minimal platform.
bool hasVisibleDisplay();
bool isVisiblePlatform(const QString &platformName);

// The one line a window program prints when it has no display: the program's name, what it
// needs, and how to run without a window (batchUse, for example "--generateCode for batch output").
std::string noDisplayMessage(const std::string &program, const std::string &batchUse);
// The same line for a program that has no use without a window.
std::string noDisplayMessage(const std::string &program);

} // namespace platform
