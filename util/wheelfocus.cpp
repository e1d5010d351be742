#include "util/wheelfocus.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>

namespace util {

namespace {

bool hasFocusWithin(const QWidget *control)
{
    const QWidget *focused = QApplication::focusWidget();
    return control->hasFocus() || (focused && control->isAncestorOf(focused));
}

// Watches every widget of the application: value controls are given their focus policy when they are
// polished, before any wheel can reach them, and lose the wheel while unfocused.
class WheelGuard : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Wheel && type != QEvent::Polish) || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (!isWheelValueControl(widget))
            return false;
        if (type == QEvent::Polish) {
            // Qt's WheelFocus would hand the focus to the control under the pointer before the wheel
            // reaches it.
            if (widget->focusPolicy() != Qt::NoFocus)
                widget->setFocusPolicy(Qt::StrongFocus);
            return false;
        }
        if (hasFocusWithin(widget))
            return false;
        // Filtered but not accepted: QApplication hands the wheel on to the parent widget.
        event->ignore();
        return true;
    }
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
