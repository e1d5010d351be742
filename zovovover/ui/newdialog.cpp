/*
 * Builds a small form and leaves the answers in its input widgets. The accessors read those
 * widgets directly, so a caller must fetch the name and family while the dialog still exists. A
 * static counter, shared by all dialogs, supplies the proposed name.
 */
#include "zovovover/ui/newdialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

int NewDialog::untitledCounter = 1;

NewDialog::NewDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("New Project"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/dezuruv256.png")));

    auto *grid = new QGridLayout(this);
    grid->setColumnStretch(0, 1);
    auto *okButton = new QPushButton(QStringLiteral("Ok"), this);
    auto *cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    auto *nameLabel = new QLabel(QStringLiteral("Project Name"), this);
    auto *familyLabel = new QLabel(QStringLiteral("MCU Family"), this);

    const QString proposed = QStringLiteral("Untitled%1").arg(untitledCounter);
    // Counted on creation, not on acceptance: after a cancelled Untitled1 the next dialog proposes
    // Untitled2.
    ++untitledCounter;
    m_projectNameEdit = new QLineEdit(proposed, this);
    m_familyCombo = new QComboBox(this);
    m_familyCombo->addItem(QStringLiteral("Pellow"));

    grid->addWidget(nameLabel, 0, 0);
    // The inputs span the two columns that hold the buttons below.
    grid->addWidget(m_projectNameEdit, 0, 1, 1, 2);
    grid->addWidget(familyLabel, 1, 0);
    grid->addWidget(m_familyCombo, 1, 1, 1, 2);
    grid->addWidget(cancelButton, 2, 1);
    grid->addWidget(okButton, 2, 2);

    // Focus follows creation order: Ok, Cancel, the name, the family.
    setTabOrder(okButton, cancelButton);
    setTabOrder(cancelButton, m_projectNameEdit);
    setTabOrder(m_projectNameEdit, m_familyCombo);
    okButton->setDefault(true);

    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
}

// The widgets are children of the dialog and are deleted with it.
NewDialog::~NewDialog() = default;

// Returned as typed, without trimming or checking, so it can be empty.
QString NewDialog::projectName() const { return m_projectNameEdit->text(); }

QString NewDialog::familyName() const { return m_familyCombo->currentText(); }
