#include "util/wheelfocus.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>

#include <cstdlib>

namespace util {

namespace {

bool hasFocusWithin(const QWidget *control)
{
    const QWidget *focused = QApplication::focusWidget();
    return control->hasFocus() || (focused && control->isAncestorOf(focused));
}

// The value control that `widget` is or is part of (a spin box's text field, a combo box's editor); null
// when there is none within its window.
QWidget *valueControlOf(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (isWheelValueControl(w))
            return w;
    }
    return nullptr;
}

// Focus the user gave: a click, Tab, Shift+Tab or a shortcut.
bool chosenByTheUser(Qt::FocusReason reason)
{
    return reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
           reason == Qt::ShortcutFocusReason;
}

// Watches every widget of the application: value controls are given their focus policy when they are
// polished, before any wheel can reach them; the focus the user gives arms one of them; each wheel
// notch begins or continues a gesture, and a value control takes the notch only when it is armed,
// focused and the gesture began over it.
class WheelGuard : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        switch (event->type()) {
        case QEvent::Polish:
            // Qt's WheelFocus would hand the focus to the control under the pointer before the wheel
            // reaches it.
            if (isWheelValueControl(widget) && widget->focusPolicy() != Qt::NoFocus)
                widget->setFocusPolicy(Qt::StrongFocus);
            return false;
        case QEvent::FocusIn: noteFocus(widget, static_cast<QFocusEvent *>(event)->reason()); return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // A click on a control that has the focus already chooses it as well.
            if (QWidget *control = valueControlOf(widget))
                m_armed = control;
            return false;
        case QEvent::Wheel: return filterWheel(widget, static_cast<QWheelEvent *>(event));
        default: return false;
        }
    }

private:
    void noteFocus(QWidget *widget, Qt::FocusReason reason)
    {
        // A dialog being shown sends its focus widget a focus event of Tab that gives no focus.
        if (!widget->hasFocus())
            return;
        QWidget *control = valueControlOf(widget);
        if (chosenByTheUser(reason)) {
            m_armed = control;
            return;
        }
        // The chosen control stays armed while the focus goes into a popup (a combo box's list) and comes
        // back from it, or from another program's window, to that control with nothing else focused
        // between; focus that arrives anywhere else otherwise arms nothing.
        const bool intoAPopup = !control && widget->window()->windowType() == Qt::Popup;
        const bool back = control && control == m_armed &&
                          (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason);
        if (!intoAPopup && !back)
            m_armed = nullptr;
    }

    bool filterWheel(QWidget *widget, QWheelEvent *wheel)
    {
        // QApplication hands one notch to the widget under the pointer (the one spontaneous delivery)
        // and then up its parents while none accepts it.
        if (wheel->spontaneous())
            noteNotch(widget, wheel);
        if (!isWheelValueControl(widget) || (!m_gestureScrolls && takesTheWheel(widget)))
            return false;
        // Filtered but not accepted: QApplication hands the wheel on to the parent widget.
        wheel->ignore();
        return true;
    }

    bool takesTheWheel(QWidget *control) const { return control == m_armed && hasFocusWithin(control); }

    void noteNotch(QWidget *under, const QWheelEvent *wheel)
    {
        const QPoint at = wheel->globalPosition().toPoint();
        const ulong time = wheel->timestamp();
        const bool goesOn = m_hadNotch && wheel->phase() != Qt::ScrollBegin && time >= m_lastNotch &&
                            time - m_lastNotch <= ulong(wheelRestMilliseconds) &&
                            std::abs(at.x() - m_lastAt.x()) <= wheelGestureDrift &&
                            std::abs(at.y() - m_lastAt.y()) <= wheelGestureDrift;
        if (!goesOn) {
            QWidget *control = valueControlOf(under);
            m_gestureScrolls = !(control && takesTheWheel(control));
        }
        m_hadNotch = true;
        m_lastNotch = time;
        m_lastAt = at;
    }

    // The value control the user chose last, while its focus lasts.
    QPointer<QWidget> m_armed;
    // The gesture under way, from its notches' time stamps and places.
    bool m_hadNotch = false;
    bool m_gestureScrolls = true;
    ulong m_lastNotch = 0;
    QPoint m_lastAt;
};

} // namespace

bool isWheelValueControl(const QWidget *widget)
{
    if (qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget))
        return true;
    if (qobject_cast<const QAbstractSlider *>(widget))
        return !qobject_cast<const QScrollBar *>(widget);
    // By name: the plot library is no dependency of ours.
    return widget && widget->inherits("QwtAbstractSlider");
}

void wheelOnlyForFocusedControls()
{
    static QPointer<WheelGuard> guard;
    if (guard || !qApp)
        return;
    guard = new WheelGuard(qApp);
    qApp->installEventFilter(guard);
}

} // namespace util
