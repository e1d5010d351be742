#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// The about dialog of the configurator and the commander: name and version as a heading, the
// copyright line, the components the program is based on and the licence, with the program's icon.
class AboutBox : public QObject
{
    Q_OBJECT

public:
    explicit AboutBox(QObject *parent = nullptr);

    // "About <application>".
    static QString titleText(const QString &application);

    // The name, one blank and the version.
    QString componentText(const QString &name, const QString &version) const;

    // The component text of the Qt library the program runs with.
    QString qtComponentText() const;

    // Shows the box modally and returns when it is closed. An icon path that names no picture gives a
    // box without one.
    void exec(const QString &application, const QString &version, int year, const QString &iconPath,
              const QStringList &components);
};
