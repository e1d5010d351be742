// Prints the time QtXml takes to parse an element with many children and the time the element
// wrapper then takes to index them, while the document lives and after its last handle is gone
// (as the definition manager wraps the trees of its files).
#include <QDomDocument>
#include <QString>
#include <cstdio>

#include "bench/benchtiming.h"
#include "zovovover/model/xmlelement.h"

namespace {

QString siblingsXml(int siblings)
{
    QString xml = QStringLiteral("<definitions>");
    for (int i = 0; i < siblings; ++i)
        xml += QStringLiteral("<option>%1</option>").arg(i);
    xml += QStringLiteral("</definitions>");
    return xml;
}

bool wrap(const QDomElement &element, int siblings, double &milliseconds)
{
    const auto start = bench::Clock::now();
    const XmlElement root(element);
    milliseconds = bench::millisecondsSince(start);
    return root.children(QStringLiteral("option")).size() == siblings;
}

} // namespace

int main()
{
    std::printf("%-10s %12s %14s %18s\n", "siblings", "parse [ms]", "wrap [ms]", "wrap, no doc [ms]");
    for (const int siblings : {10000, 40000}) {
        const QString xml = siblingsXml(siblings);
        QDomElement element;
        double parse = 0.0, withDocument = 0.0, withoutDocument = 0.0;
        {
            const auto start = bench::Clock::now();
            QDomDocument document;
            if (!document.setContent(xml)) {
                std::printf("the document does not parse\n");
                return 1;
            }
            parse = bench::millisecondsSince(start);
            element = document.documentElement();
            if (!wrap(element, siblings, withDocument))
                return 1;
        }
        if (!wrap(element, siblings, withoutDocument))
            return 1;
        std::printf("%-10d %12.1f %14.1f %18.1f\n", siblings, parse, withDocument, withoutDocument);
    }
    return 0;
}
