#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <QWidget>

class ConfigurationManager;
class Dezuruv;
class DezuruvWidget;
class QHBoxLayout;

// The battery setup of a session: cell type, strings in parallel and cells in series in an
// editor, beside a picture of the pack. Builds the pack for each simulation.
class DezuruvManager : public QWidget
{
    Q_OBJECT

public:
    // A cell type that names no built-in cell becomes the first one, counts outside 1 to 3 the
    // nearest limit.
    DezuruvManager(const QString &cellType, int parallels, int series, QWidget *parent = nullptr);

    // A new pack of new cells; the caller owns it.
    Dezuruv *createDezuruv();
    // A new element "Dezuruv" with the three values, not appended anywhere.
    QDomElement toXml(QDomDocument &document);
    // The battery's short name for a report title: "CR2016", "2x3 CR2032".
    QString dezuruvDescription();

private slots:
    void updateDezuruvGraphic(ConfigurationManager *changed);

private:
    DezuruvWidget *m_dezuruvWidget;
    ConfigurationManager *m_configuration;
    QHBoxLayout *m_layout;
};
