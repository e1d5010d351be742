#include "zovovover/model/xmlfile.h"

#include <QDomDocument>
#include <QFile>
#include <QtGlobal>

#include "zovovover/model/xmlelement.h"

XmlFile::XmlFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QDomDocument document;
    if (!document.setContent(&file, false))
        qFatal("Could not set content");
    root = new XmlElement(document.documentElement());
    fillTexts();
}

XmlFile::XmlFile(const QDomElement &element) : root(new XmlElement(element)) { fillTexts(); }

XmlFile::~XmlFile() { delete root; }

void XmlFile::fillTexts()
{
    for (int i = 0;; ++i) {
        const XmlElement *child = root->childAt(i);
        if (!child)
            break;
        if (child->isTextElement())
            texts.insert(child->tagName(), child->text());
    }
}

QString XmlFile::value(const QString &tag) const { return texts.value(tag); }

QDomElement XmlFile::rootElement() const { return root ? root->element() : QDomElement(); }
