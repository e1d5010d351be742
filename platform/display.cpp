/*
 * Chooses the list of platforms Qt tries when the application object is made, with offscreen as
 * the fallback. The WindowProgramStart constructor copies the arguments and works out the list
 * from "-platform" or, without one, from the environment; createApplication then hands the stored
 * argument array to Qt. QApplication keeps referring to that count and array, so the
 * WindowProgramStart object must outlive the application it made. Whether a person can see the
 * windows is asked from Qt afterwards, once the application has settled on a platform.
 */
#include "platform/display.h"

#include <QApplication>
#include <QGuiApplication>

#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

const char offscreen[] = "offscreen";

// Qt reads "-platform" and "--platform" alike.
bool isPlatformOption(const char *argument)
{
    return std::strcmp(argument, "-platform") == 0 || std::strcmp(argument, "--platform") == 0;
}

// Compares only the part of each entry before its colon, and as a whole: "xcb;offscreen:a=b"
// matches, "offscreen2" does not.
bool listHasOffscreen(const std::string &list)
{
    std::size_t start = 0;
    // The "<=" lets an empty list or a trailing ";" give one last empty entry; after the final
    // entry start is size + 1, which ends the loop.
    while (start <= list.size()) {
        std::size_t end = list.find(';', start);
        if (end == std::string::npos)
            end = list.size();
        // A platform may carry its own arguments after a colon ("offscreen:fontengine=...").
        const std::string entry = list.substr(start, end - start);
        if (entry.substr(0, entry.find(':')) == offscreen)
            return true;
        start = end + 1;
    }
    return false;
}

// Kept at file scope because a Qt message handler is a plain function pointer and cannot carry
// state of its own.
QtMessageHandler previousHandler = nullptr;

// Qt's complaints about a platform plugin that could not start; the next one in the list is tried.
void dropPlatformWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const char *category = context.category ? context.category : "";
    if ((type == QtWarningMsg || type == QtInfoMsg) &&
        (std::strcmp(category, "qt.qpa.xcb") == 0 || std::strcmp(category, "qt.qpa.plugin") == 0))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

std::string qtPlatformList(const std::string &chosen, const char *display, const char *waylandDisplay)
{
    if (!chosen.empty())
        return listHasOffscreen(chosen) ? chosen : chosen + ";" + offscreen;
    // With DISPLAY ":0" and no Wayland display this gives "xcb;offscreen", with neither just
    // "offscreen".
    std::string list;
    if (display != nullptr && *display != '\0')
        list += "xcb;";
    if (waylandDisplay != nullptr && *waylandDisplay != '\0')
        list += "wayland;";
    return list + offscreen;
}

WindowProgramStart::WindowProgramStart(int argc, char **argv)
{
    bool platformArgument = false;
    for (int i = 0; i < argc; ++i) {
        m_arguments.emplace_back(argv[i]);
        if (i == 0 || !isPlatformOption(argv[i]))
            continue;
        if (i + 1 >= argc) {
            m_error = std::string("Platform name expected after ") + argv[i];
            break;
        }
        platformArgument = true;
        m_userChoice = true;
        m_platforms = qtPlatformList(argv[i + 1], nullptr, nullptr);
        // The extended list takes the place of the name the user gave, and the extra step of i
        // keeps the original name out of the copy.
        m_arguments.emplace_back(m_platforms);
        ++i;
    }
    if (!platformArgument) {
        // The argument wins over the variable in Qt, so the variable only matters without one.
        const char *chosen = std::getenv("QT_QPA_PLATFORM");
        m_userChoice = chosen != nullptr && *chosen != '\0';
        m_platforms = qtPlatformList(chosen ? chosen : "", std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
        setenv("QT_QPA_PLATFORM", m_platforms.c_str(), 1);
    }
    // Pointers are taken only when m_arguments is complete: a growing vector moves its strings,
    // which would leave earlier pointers dangling. The closing null is the usual end of argv and
    // is not counted in m_argc.
    for (std::string &argument : m_arguments)
        m_pointers.push_back(argument.data());
    m_argc = int(m_arguments.size());
    m_pointers.push_back(nullptr);
}

std::unique_ptr<QApplication> WindowProgramStart::createApplication()
{
    // A platform the user chose keeps Qt's word on why it could not start.
    if (m_userChoice)
        return std::make_unique<QApplication>(m_argc, m_pointers.data());
    // The filter is in place only while the application object is constructed, so later messages
    // reach the earlier handler directly.
    previousHandler = qInstallMessageHandler(dropPlatformWarnings);
    auto application = std::make_unique<QApplication>(m_argc, m_pointers.data());
    qInstallMessageHandler(previousHandler);
    return application;
}

bool isVisiblePlatform(const QString &platformName)
{
    return platformName != QLatin1String(offscreen) && platformName != QLatin1String("minimal");
}

bool hasVisibleDisplay() { return isVisiblePlatform(QGuiApplication::platformName()); }

std::string noDisplayMessage(const std::string &program, const std::string &batchUse)
{
    return program + ": no display to show the window on; set DISPLAY to a running X display for the window, or use " +
           batchUse;
}

std::string noDisplayMessage(const std::string &program)
{
    return program + ": no display to show the window on; set DISPLAY to a running X display";
}

} // namespace platform
