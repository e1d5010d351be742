/*
 * Answers modal dialogs from zero-delay timers that re-arm themselves until the wanted widget is
 * active, so they run inside the nested event loop that the dialog's exec() starts. whenFound and
 * whenInherits do the polling; the helpers above them check the dialog's type, record what it
 * shows and then press, accept or reject. An answer armed through these two carries the generation
 * it was armed in, and dropPendingAnswers raises that shared counter to stop older ones. Records
 * are written through the caller's pointers, so they must live until the answer has run or been
 * dropped.
 */
#include "modaldriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace zktest {

namespace {

void record(QMessageBox *box, SeenBox *seen)
{
    seen->shown = true;
    seen->title = box->windowTitle();
    seen->text = box->text();
    seen->informativeText = box->informativeText();
    seen->detailedText = box->detailedText();
    seen->icon = box->icon();
    seen->iconPixmap = box->iconPixmap();
    seen->standardButtons = box->standardButtons();
    seen->buttonTexts.clear();
    for (QAbstractButton *button : box->buttons())
        seen->buttonTexts.append(button->text());
    seen->defaultButtonText = box->defaultButton() ? box->defaultButton()->text() : QString();
    // Cleared so that a reused record keeps no earlier press; press() fills it in only when a
    // button is clicked.
    seen->clickedText.clear();
    seen->size = box->size();
}

// Presses `button`, or closes the box without an answer when there is none.
void press(QMessageBox *box, QAbstractButton *button, SeenBox *seen)
{
    if (button) {
        seen->clickedText = button->text();
        button->click();
    } else {
        // Ends exec() with 0, the value of QMessageBox::NoButton, and leaves clickedText empty.
        box->done(0);
    }
}

bool isOwnedBy(const QWidget *widget, const QWidget *owner)
{
    // Starts at the parent, so a widget does not own itself, and climbs the whole chain, so a box
    // whose parent is some child of the dialog counts too. A null widget is owned by nobody.
    for (const QWidget *w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (w == owner)
            return true;
    }
    return false;
}

// Answers a message box that `owner` opens while it is shown (the question asked before replacing a
// file); gives up once the owner is closed.
void answerQuestionOf(QPointer<QWidget> owner, QMessageBox::StandardButton button, bool *asked)
{
    // Must be armed before the call that opens the question, since that call blocks until the box
    // is answered. A round left over after the dialog has closed finds the owner null or hidden
    // and returns before it touches `asked`, which may point into a record that is gone by then.
    QTimer::singleShot(0, [owner, button, asked] {
        if (!owner || !owner->isVisible())
            return;
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box && isOwnedBy(box, owner)) {
            if (asked)
                *asked = true;
            if (QAbstractButton *b = box->button(button))
                b->click();
            else
                box->done(0);
            return;
        }
        answerQuestionOf(owner, button, asked);
    });
}

// Accepts `dialog` with the question answered; rejects it when it stays open (the answer was Keep, or
// the dialog refused the input), so that a test never waits on it.
void acceptAnswering(QDialog *dialog, QMessageBox::StandardButton answer, bool *asked)
{
    // accept() runs connected slots, and one of them may delete the dialog, so the guard is tested
    // for null before it is used again.
    QPointer<QDialog> guard(dialog);
    answerQuestionOf(guard.data(), answer, asked);
    dialog->accept();
    if (guard && guard->isVisible())
        guard->reject();
}

// Records the next message box, then lets `act` answer it; any other modal widget is closed.
void whenBox(SeenBox *seen, std::function<void(QMessageBox *)> act)
{
    whenModal([seen, act](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box) {
            modal->close();
            return;
        }
        // `seen` is used unchecked here, so message-box answers need a record; the file and input
        // dialog answers accept null.
        record(box, seen);
        act(box);
    });
}

void whenFileDialog(SeenFileDialog *seen, std::function<void(QFileDialog *, SeenFileDialog *)> act)
{
    whenModal([seen, act](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        // Takes the values when the caller wants no record, so the code below and `act` can write
        // through `s` without a check. It lives only for this call, so `act` must be done with `s`
        // when it returns.
        SeenFileDialog ignored;
        SeenFileDialog *s = seen ? seen : &ignored;
        s->shown = true;
        s->title = dialog->windowTitle();
        s->directory = dialog->directory().absolutePath();
        auto *nameField = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        s->initialName = nameField ? nameField->text() : QString();
        s->nameFilters = dialog->nameFilters();
        // Reset here because answering the dialog only ever sets it to true.
        s->overwriteAsked = false;
        act(dialog, s);
    });
}

// Armed answers of an older generation give up (dropPendingAnswers).
int &generation()
{
    static int value = 0;
    return value;
}

// Calls `act` with what `find` returns, from a zero-delay timer, as soon as that is not null.
void whenFound(QWidget *(*find)(), std::function<void(QWidget *)> act, int armedIn)
{
    QTimer::singleShot(0, [find, act, armedIn] {
        // With an answer armed in generation 0, one dropPendingAnswers() makes the counter 1; the
        // next round compares 0 with 1 and ends without calling `act` or arming again.
        if (armedIn != generation())
            return;
        if (QWidget *widget = find())
            act(widget);
        else
            whenFound(find, act, armedIn);
    });
}

void whenInherits(const char *className, std::function<void(QWidget *)> act, int armedIn)
{
    // The class name is kept as a bare pointer across rounds, so it must stay valid until the
    // answer has acted; a string literal does.
    QTimer::singleShot(0, [className, act, armedIn] {
        if (armedIn != generation())
            return;
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal->inherits(className))
            act(modal);
        else
            whenInherits(className, act, armedIn);
    });
}

} // namespace

void whenModal(std::function<void(QWidget *)> act)
{
    whenFound(&QApplication::activeModalWidget, std::move(act), generation());
}

void whenPopup(std::function<void(QWidget *)> act)
{
    whenFound(&QApplication::activePopupWidget, std::move(act), generation());
}

void dropPendingAnswers() { ++generation(); }

void answerNextBox(SeenBox *seen, QMessageBox::StandardButton button)
{
    whenBox(seen, [seen, button](QMessageBox *box) {
        // NoButton and a button the box lacks both end up as null here, which makes press() close
        // the box.
        press(box, button != QMessageBox::NoButton ? box->button(button) : nullptr, seen);
    });
}

void answerNextBoxByRole(SeenBox *seen, QMessageBox::ButtonRole role)
{
    whenBox(seen, [seen, role](QMessageBox *box) {
        QAbstractButton *chosen = nullptr;
        for (QAbstractButton *button : box->buttons()) {
            if (box->buttonRole(button) == role) {
                chosen = button;
                break;
            }
        }
        press(box, chosen, seen);
    });
}

void answerNextFileDialog(const QString &fileName, SeenFileDialog *seen, Overwrite overwrite)
{
    whenFileDialog(seen, [fileName, overwrite](QFileDialog *dialog, SeenFileDialog *s) {
        auto *nameField = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!nameField) {
            dialog->reject();
            return;
        }
        nameField->setText(fileName);
        // With Keep the question gets No and the file dialog stays open, so acceptAnswering
        // rejects it and the caller receives an empty name; overwriteAsked is true by then. With
        // Replace the dialog closes by itself.
        acceptAnswering(dialog, overwrite == Overwrite::Replace ? QMessageBox::Yes : QMessageBox::No,
                        &s->overwriteAsked);
    });
}

void rejectNextFileDialog(SeenFileDialog *seen)
{
    whenFileDialog(seen, [](QFileDialog *dialog, SeenFileDialog *) { dialog->reject(); });
}

void answerNextPrintDialogToPdf(const QString &fileName, std::function<void()> whenAccepted)
{
    whenModal([fileName, whenAccepted](QWidget *modal) {
        auto *dialog = qobject_cast<QPrintDialog *>(modal);
        // Both lookups go by object name and yield null for a modal widget that is no print
        // dialog, so one check below covers the wrong type and a missing field.
        auto *printers = dialog ? dialog->findChild<QComboBox *>(QStringLiteral("printers")) : nullptr;
        auto *nameField = dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("filename")) : nullptr;
        if (!printers || !nameField) {
            modal->close();
            return;
        }
        // Printing to a PDF file is the last entry of the printer list; only it takes a file name.
        printers->setCurrentIndex(printers->count() - 1);
        // A field still disabled means the last entry takes no file name; rejecting lets the
        // caller's exec() return instead of accepting some other printer.
        if (!nameField->isEnabled()) {
            dialog->reject();
            return;
        }
        nameField->setText(fileName);
        // Connected before the dialog is accepted, so it runs while exec() has not yet returned. A
        // rejected dialog does not run it.
        if (whenAccepted)
            QObject::connect(dialog, &QDialog::accepted, dialog, whenAccepted);
        acceptAnswering(dialog, QMessageBox::Yes, nullptr);
    });
}

void rejectNextPrintDialog()
{
    whenModal([](QWidget *modal) {
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    });
}

void whenModalInherits(const char *className, std::function<void(QWidget *)> act)
{
    whenInherits(className, std::move(act), generation());
}

void answerBoxWhenShown(SeenBox *seen, QMessageBox::StandardButton button)
{
    whenModalInherits("QMessageBox", [seen, button](QWidget *modal) {
        // The static cast relies on whenInherits having matched the class name first.
        auto *box = static_cast<QMessageBox *>(modal);
        record(box, seen);
        press(box, box->button(button), seen);
    });
}

void answerBoxesInTurn(std::deque<SeenBox> *seen, std::vector<QMessageBox::StandardButton> buttons)
{
    // Ends the chain: {Yes, No} answers the first box with Yes and arms {No}, the second box gets
    // No and arms {}, which stops here.
    if (buttons.empty())
        return;
    whenModalInherits("QMessageBox", [seen, buttons](QWidget *modal) {
        auto *box = static_cast<QMessageBox *>(modal);
        seen->emplace_back();
        // Stays valid while later boxes append their records, because a deque does not move its
        // elements when it grows at the end; a vector could.
        SeenBox *current = &seen->back();
        record(box, current);
        // The next box may open as soon as this one is answered.
        answerBoxesInTurn(seen, std::vector<QMessageBox::StandardButton>(buttons.begin() + 1, buttons.end()));
        press(box, box->button(buttons.front()), current);
    });
}

namespace {

void whenIntDialog(SeenIntDialog *seen, std::function<void(QInputDialog *)> act)
{
    // Matches on the class alone, which integer and item dialogs share, so the helper armed must
    // fit the kind of dialog that opens next.
    whenModalInherits("QInputDialog", [seen, act](QWidget *modal) {
        auto *dialog = static_cast<QInputDialog *>(modal);
        if (seen) {
            seen->shown = true;
            seen->title = dialog->windowTitle();
            seen->label = dialog->labelText();
            seen->value = dialog->intValue();
            seen->minimum = dialog->intMinimum();
            seen->maximum = dialog->intMaximum();
        }
        act(dialog);
    });
}

void whenItemDialog(SeenItemDialog *seen, std::function<void(QInputDialog *)> act)
{
    whenModalInherits("QInputDialog", [seen, act](QWidget *modal) {
        auto *dialog = static_cast<QInputDialog *>(modal);
        if (seen) {
            seen->shown = true;
            seen->title = dialog->windowTitle();
            seen->label = dialog->labelText();
            seen->items = dialog->comboBoxItems();
            seen->selected = dialog->textValue();
            seen->editable = dialog->isComboBoxEditable();
        }
        act(dialog);
    });
}

} // namespace

void answerNextItemDialog(const QString &item, SeenItemDialog *seen)
{
    whenItemDialog(seen, [item](QInputDialog *dialog) {
        dialog->setTextValue(item);
        dialog->accept();
    });
}

void rejectNextItemDialog(SeenItemDialog *seen)
{
    whenItemDialog(seen, [](QInputDialog *dialog) { dialog->reject(); });
}

void answerNextIntDialog(int value, SeenIntDialog *seen)
{
    whenIntDialog(seen, [value](QInputDialog *dialog) {
        // The dialog's spin box clamps the value to its range: 12 with a maximum of 10 is accepted
        // as 10.
        dialog->setIntValue(value);
        dialog->accept();
    });
}

void rejectNextIntDialog(SeenIntDialog *seen)
{
    whenIntDialog(seen, [](QInputDialog *dialog) { dialog->reject(); });
}

} // namespace zktest
