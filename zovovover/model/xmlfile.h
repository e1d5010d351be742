#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QHash>
#include <QString>

class XmlElement;

// One XML file (normally a resource) as an element tree, with the texts of the root's direct
// text children by tag.
class XmlFile
{
public:
    // Deepest nesting of elements a file may have; no definition comes near it.
    static constexpr int maxNesting = 256;

    enum class Reading { Parsed, NotOpened, Damaged };

    // A file that does not open gives no root and no texts; one that is damaged ends the
    // program with read()'s text: the definition files are built in.
    explicit XmlFile(const QString &path);
    explicit XmlFile(const QDomElement &element);
    ~XmlFile();

    XmlFile(const XmlFile &) = delete;
    XmlFile &operator=(const XmlFile &) = delete;

    // Parses the file into the document. A damaged file, one that does not parse or nests its
    // elements deeper than maxNesting, is described in *error with its path and, where known,
    // the line and column: "Could not set content: ...".
    static Reading read(const QString &path, QDomDocument &document, QString *error);

    QString value(const QString &tag) const;
    QDomElement rootElement() const;
    const QHash<QString, QString> &textTable() const { return m_texts; }

private:
    void fillTexts();

    XmlElement *m_root = nullptr;
    QHash<QString, QString> m_texts;
};
