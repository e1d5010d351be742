#pragma once

#include <QDomElement>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QSvgWidget>

#include <memory>

class QDomDocument;

// An SVG drawing held as XML whose elements are found by their "id" and restyled one style
// property at a time; reload() shows the edits.
class SvgDiagram
{
public:
    SvgDiagram();
    ~SvgDiagram();

    SvgDiagram(const SvgDiagram &) = delete;
    SvgDiagram &operator=(const SvgDiagram &) = delete;

    // Takes the document and indexes its elements by id; forgets the widget.
    void setDocument(std::unique_ptr<QDomDocument> document);
    // A new widget without parent showing the document, fixed to the given height with the
    // drawing's aspect ratio.
    QSvgWidget *createWidget(int height);
    // Shows the document as it is now; nothing without a widget.
    void reload();
    // Makes property:value; the first declaration of the element's style.
    void setStyleProperty(QString id, QString property, QString value);

    QDomDocument *getDocument() const { return m_document.get(); }
    QSvgWidget *getWidget() const { return m_widget.data(); }

private:
    std::unique_ptr<QDomDocument> m_document;
    QHash<QString, QDomElement> m_elements;
    // Owned by the layout it was put in; clears itself when that goes.
    QPointer<QSvgWidget> m_widget;
};
