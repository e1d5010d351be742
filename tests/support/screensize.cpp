/*
 * Reports a new geometry for the primary screen through Qt's platform interface. The guard class
 * reads the current sizes in its initialiser list, before its body changes them, and its
 * destructor puts them back. A QGuiApplication must exist throughout.
 */
#include "screensize.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <qpa/qwindowsysteminterface.h>

namespace zktest {

void setScreenSize(const QSize &size, const QSize &available)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    QWindowSystemInterface::handleScreenGeometryChange(screen, QRect(QPoint(0, 0), size),
                                                       QRect(QPoint(0, 0), available.isValid() ? available : size));
    // Delivers the queued change now, so callers read the new size as soon as this returns.
    QWindowSystemInterface::flushWindowSystemEvents();
}

ScreenSize::ScreenSize(const QSize &size, const QSize &available) :
    m_previous(QGuiApplication::primaryScreen()->geometry().size()),
    m_previousAvailable(QGuiApplication::primaryScreen()->availableGeometry().size())
{
    setScreenSize(size, available);
}

ScreenSize::~ScreenSize() { setScreenSize(m_previous, m_previousAvailable); }

} // namespace zktest
