#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace app_test {

// Answers the next modal widget from the event loop that shows it: act receives it once it is the
// active modal widget and must close it.
inline void whenModal(std::function<void(QWidget *)> act)
{
    QTimer::singleShot(0, [act] {
        if (QWidget *modal = QApplication::activeModalWidget())
            act(modal);
        else
            whenModal(act);
    });
}

struct SeenBox
{
    bool shown = false;
    QString title;
    QString text;
    QString detailedText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Records the next message box and presses the given button (or closes it).
inline void answerNextBox(SeenBox *seen, QMessageBox::StandardButton button = QMessageBox::NoButton)
{
    whenModal([seen, button](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box) {
            modal->close();
            return;
        }
        seen->shown = true;
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->detailedText = box->detailedText();
        seen->icon = box->icon();
        if (button != QMessageBox::NoButton && box->button(button))
            box->button(button)->click();
        else
            box->done(0);
    });
}

} // namespace app_test
