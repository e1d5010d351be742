/*
 * Builds the progress dialog as a two-column grid; installing the grid on the dialog makes the
 * dialog parent of the label, bar and button, so they are destroyed with it.
 */
#include "commander/flash/progresslayout.h"

#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace commander {

void layOutProgressDialog(QDialog *dialog, const QString &title, QLabel *label, QProgressBar *progress,
                          QPushButton *cancel)
{
    dialog->setModal(true);
    dialog->setWindowTitle(title);
    dialog->setFixedWidth(400);
    auto *layout = new QGridLayout(dialog);
    // Column 0 takes the spare width, which pushes the button in column 1 to the right edge.
    layout->setColumnStretch(0, 1);
    layout->addWidget(label, 0, 0, 1, 2);
    progress->setRange(0, 100);
    layout->addWidget(progress, 1, 0, 1, 2);
    if (!cancel)
        return;
    layout->addWidget(cancel, 2, 1);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

} // namespace commander
