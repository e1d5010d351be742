/*
 * Builds the about text as HTML and shows it in a modal message box. The heading reuses
 * componentText, so the program's own name and version are joined in the same way as those of the
 * Qt line.
 */
#include "aboutbox.h"

#include <QMessageBox>
#include <QPixmap>

AboutBox::AboutBox(QObject *parent) : QObject(parent) {}

QString AboutBox::titleText(const QString &application) { return tr("About %1").arg(application); }

QString AboutBox::componentText(const QString &name, const QString &version) const
{
    return name + QLatin1Char(' ') + version;
}

QString AboutBox::qtComponentText() const
{
    return componentText(QStringLiteral("Qt"), QString::fromLatin1(qVersion()));
}

void AboutBox::exec(const QString &application, const QString &version, int year, const QString &iconPath,
                    const QStringList &components)
{
    QString info = tr("Copyright &copy; %1 the zK tools authors.").arg(year) + QStringLiteral("<br><br>");
    // An empty list drops the introducing line too, so it never stands without entries below it.
    if (!components.isEmpty()) {
        info += tr("%1 is based on:").arg(application) + QStringLiteral("<br>");
        for (const QString &component : components)
            info += component + QStringLiteral("<br>");
    }
    info += QStringLiteral("<br>") + tr("This program is provided as is, without warranty of any kind.");

    QMessageBox box;
    box.setWindowTitle(titleText(application));
    // The heading tag also lets the box's automatic text format recognise rich text; as plain text
    // the tags would be shown literally.
    box.setText(QStringLiteral("<h1>") + componentText(application, version) + QStringLiteral("</h1>"));
    box.setInformativeText(info);
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setIconPixmap(QPixmap(iconPath));
    box.exec();
}
