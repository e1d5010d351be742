#include "commander/app/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace commander {

void installTranslators(QCoreApplication *application)
{
    const QString locale = QLocale::system().name();
    auto *qt = new QTranslator(application);
    qt->load(QStringLiteral("qt_") + locale, QLibraryInfo::location(QLibraryInfo::TranslationsPath));
    QCoreApplication::installTranslator(qt);
    auto *own = new QTranslator(application);
    own->load(QStringLiteral(":/translations/zKCommander_") + locale);
    QCoreApplication::installTranslator(own);
}

} // namespace commander
