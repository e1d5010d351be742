/*
 * Keeps an SVG document in memory, with an index from id to element, and shows it in a widget.
 * setDocument() comes first, then createWidget(). setStyleProperty() changes only the document, so
 * several edits can be followed by one reload(), which hands the whole text to the widget.
 */
#include "raduvore/widgets/svgdiagram.h"

#include <QDomDocument>
#include <QQueue>
#include <QSvgWidget>

#include <cmath>

SvgDiagram::SvgDiagram() = default;

SvgDiagram::~SvgDiagram()
{
    m_elements.clear();
    m_document.reset();
}

void SvgDiagram::setDocument(std::unique_ptr<QDomDocument> newDocument)
{
    if (newDocument.get() != m_document.get()) {
        m_elements.clear();
        m_document = std::move(newDocument);
    } else {
        // Already ours: keep one owner.
        newDocument.release();
        m_elements.clear();
    }
    // The former widget is forgotten, not deleted; reload() does nothing until createWidget() is
    // called again.
    m_widget = nullptr;
    if (!m_document)
        return;
    // Breadth first, so that of repeated ids the last one in level order wins.
    QQueue<QDomElement> queue;
    queue.enqueue(m_document->documentElement());
    while (!queue.isEmpty()) {
        const QDomElement element = queue.dequeue();
        if (element.isNull())
            continue;
        for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
            queue.enqueue(child);
        const QString id = element.attribute(QStringLiteral("id"));
        if (!id.isEmpty())
            m_elements.insert(id, element);
    }
}

QSvgWidget *SvgDiagram::createWidget(int height)
{
    m_widget = new QSvgWidget;
    reload();
    const QSize hint = m_widget->sizeHint();
    if (hint.height() > 0) {
        // Keeps the proportions and rounds to whole pixels: a hint of 200 by 100 with height 50
        // gives r = 0.5 and a size of 100 by 50.
        const double r = double(height) / hint.height();
        m_widget->setFixedSize(int(std::floor(r * hint.width() + 0.5)), int(std::floor(r * hint.height() + 0.5)));
    } else {
        // Nothing to scale by: keep the requested height.
        m_widget->setFixedHeight(height);
    }
    return m_widget;
}

void SvgDiagram::reload()
{
    if (!m_widget || !m_document)
        return;
    m_widget->load(m_document->toByteArray(1));
}

void SvgDiagram::setStyleProperty(QString id, QString property, QString value)
{
    // A QDomElement copy refers to the same node, so the edit reaches the document; an unknown id
    // yields a null element.
    QDomElement element = m_elements.value(id);
    if (element.isNull())
        return;
    QString style = element.attribute(QStringLiteral("style"));
    const QString declaration = property + QLatin1Char(':');
    const int start = style.indexOf(declaration, 0, Qt::CaseSensitive);
    // Setting fill to green in "fill:red;stroke:blue" removes "fill:red;" and puts "fill:green;"
    // in front; a declaration without a closing semicolon is cut to the end.
    if (start >= 0) {
        const int end = style.indexOf(QLatin1Char(';'), start);
        if (end >= 0)
            style.remove(start, end - start + 1);
        else
            style.truncate(start);
    }
    style.prepend(declaration + value + QLatin1Char(';'));
    element.setAttribute(QStringLiteral("style"), style);
}
