#pragma once
// The layout the worker dialogs share: a fixed-width modal dialog with a label above a 0 to 100 progress
// bar and, where the worker can be stopped, a button under them on the right.

class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QString;

namespace commander {

// Lays out `dialog` with `title`, `label` and `progress`; `cancel`, when given, rejects the dialog.
void layOutProgressDialog(QDialog *dialog, const QString &title, QLabel *label, QProgressBar *progress,
                          QPushButton *cancel = nullptr);

} // namespace commander
