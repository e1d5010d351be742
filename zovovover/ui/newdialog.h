#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;

// Asks for a new session's name and chip family.
class NewDialog : public QDialog
{
    Q_OBJECT
public:
    explicit NewDialog(QWidget *parent = nullptr);
    ~NewDialog() override;

    QString projectName() const;
    QString familyName() const;

private:
    QLineEdit *m_projectNameEdit;
    QComboBox *m_familyCombo;

    // Numbers the proposed names of one program run; grows with every dialog made.
    static int untitledCounter;
};
