#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace app_test {

// A file of the folder with the given bytes; returns its path, empty when it cannot be written.
inline QString fileWith(const QTemporaryDir &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

// A project file that names a part by the given name and holds nothing else.
inline QByteArray projectOfPartNamed(const QByteArray &partName)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n<!DOCTYPE boost_serialization>\n"
           "<boost_serialization signature=\"serialization::archive\" version=\"18\">\n"
           "<chipConfigPtr class_id=\"0\" tracking_level=\"1\" version=\"1\" object_id=\"_0\">\n"
           "\t<name>Named</name>\n\t<partName>" +
           partName + "</partName>\n</chipConfigPtr>\n</boost_serialization>\n";
}

} // namespace app_test
