#pragma once

// Answers the modal dialogs a test opens: message boxes, file dialogs and print dialogs, the real Qt
// widgets, offscreen. Each answer is armed before the call that opens the dialog and runs from a
// zero-delay timer once the dialog is the active modal widget.

#include <QMessageBox>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

class QWidget;

namespace zktest {

// Calls `act` with the next active modal widget; `act` must close it.
void whenModal(std::function<void(QWidget *)> act);

// Calls `act` with the next open pop-up (a menu a button opens, which runs its own event loop);
// `act` must close it.
void whenPopup(std::function<void(QWidget *)> act);

// What a message box showed and which button answered it.
struct SeenBox
{
    bool shown = false;
    QString title;
    QString text;
    QString informativeText;
    QString detailedText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QPixmap iconPixmap;
    QMessageBox::StandardButtons standardButtons = QMessageBox::NoButton;
    QStringList buttonTexts; // every button, in the box's order
    QString defaultButtonText;
    QString clickedText; // the button pressed; empty when the box was closed without one
    QSize size;          // the box's size as it showed
};

// Records the next message box and presses its standard `button`; without one (or when the box lacks
// it) the box is closed. A modal widget that is no message box is closed unrecorded.
void answerNextBox(SeenBox *seen, QMessageBox::StandardButton button = QMessageBox::NoButton);

// Records the next message box and presses its first button of `role` (custom buttons too); the box
// is closed when it has none.
void answerNextBoxByRole(SeenBox *seen, QMessageBox::ButtonRole role);

// What a file dialog showed and whether it asked to replace an existing file.
struct SeenFileDialog
{
    bool shown = false;
    QString title;
    QString directory;   // the folder the dialog opened in
    QString initialName; // the text of its file-name field when it opened
    QStringList nameFilters;
    bool overwriteAsked = false;
};

enum class Overwrite { Replace, Keep };

// Types `fileName` into the next file dialog's file-name field and accepts. Asked whether to replace
// the file, answers Replace (the dialog returns the name) or Keep (then rejects the dialog).
void answerNextFileDialog(const QString &fileName, SeenFileDialog *seen = nullptr,
                          Overwrite overwrite = Overwrite::Replace);

// Rejects the next file dialog.
void rejectNextFileDialog(SeenFileDialog *seen = nullptr);

// Chooses printing to the PDF file `fileName` (absolute) in the next print dialog and accepts it,
// replacing the file when asked. `whenAccepted`, if given, runs once the dialog has taken the answer,
// before the caller prints.
void answerNextPrintDialogToPdf(const QString &fileName, std::function<void()> whenAccepted = {});

// Rejects the next print dialog.
void rejectNextPrintDialog();

// Calls `act` with the next active modal widget that inherits `className` (a QObject class name); other
// modal widgets (a dialog under it) are left alone until it shows.
void whenModalInherits(const char *className, std::function<void(QWidget *)> act);

// Records the next message box and presses its standard `button`, leaving other modal widgets alone.
void answerBoxWhenShown(SeenBox *seen, QMessageBox::StandardButton button = QMessageBox::Ok);

// Answers the next message boxes in turn, the i-th with buttons[i], recording each at the end of `seen`;
// other modal widgets are left alone.
void answerBoxesInTurn(std::deque<SeenBox> *seen, std::vector<QMessageBox::StandardButton> buttons);

// Disarms every answer armed so far that has not acted yet (one armed for a box that must not show), so
// it cannot answer a later test's dialog or outlive what it records into.
void dropPendingAnswers();

// What an integer input dialog showed.
struct SeenIntDialog
{
    bool shown = false;
    QString title;
    QString label;
    int value = 0;
    int minimum = 0;
    int maximum = 0;
};

// Types `value` into the next integer input dialog and accepts it; rejectNextIntDialog cancels it.
void answerNextIntDialog(int value, SeenIntDialog *seen = nullptr);
void rejectNextIntDialog(SeenIntDialog *seen = nullptr);

// What an item-choice input dialog showed.
struct SeenItemDialog
{
    bool shown = false;
    QString title;
    QString label;
    QStringList items;
    QString selected; // the item chosen when it opened
    bool editable = false;
};

// Chooses `item` in the next item-choice input dialog and accepts it; rejectNextItemDialog cancels it.
void answerNextItemDialog(const QString &item, SeenItemDialog *seen = nullptr);
void rejectNextItemDialog(SeenItemDialog *seen = nullptr);

} // namespace zktest
