#pragma once

#include <QDomElement>
#include <QHash>
#include <QString>

class XmlElement;

// One XML file (normally a resource) as an element tree, with the texts of the root's direct
// text children by tag.
class XmlFile
{
public:
    // A file that does not open gives no root and no texts; one that does not parse ends the
    // program: the definition files are built in.
    explicit XmlFile(const QString &path);
    explicit XmlFile(const QDomElement &element);
    ~XmlFile();

    XmlFile(const XmlFile &) = delete;
    XmlFile &operator=(const XmlFile &) = delete;

    QString value(const QString &tag) const;
    QDomElement rootElement() const;
    const QHash<QString, QString> &textTable() const { return texts; }

private:
    void fillTexts();

    XmlElement *root = nullptr;
    QHash<QString, QString> texts;
};
