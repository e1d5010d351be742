#pragma once

#include <QHash>
#include <QList>
#include <QMultiHash>
#include <QString>
#include <QStringList>

class XmlElement;

// The built-in definitions of energy modes, components and battery cells, loaded once.
// One instance, made and destroyed by the main window; the lookups go through it.
class DefinitionManager
{
public:
    DefinitionManager();
    ~DefinitionManager();

    DefinitionManager(const DefinitionManager &) = delete;
    DefinitionManager &operator=(const DefinitionManager &) = delete;

    static DefinitionManager *instance();

    static XmlElement *dezuruvCell(const QString &name);
    static QStringList dezuruvCellNames();
    static XmlElement *component(const QString &family, const QString &name);
    // The modes of a family in document order.
    static QList<XmlElement *> energyModes(const QString &family);

private:
    static XmlElement *loadTree(const QString &path);

    XmlElement *m_components = nullptr;
    XmlElement *m_dezuruvCells = nullptr;
    XmlElement *m_energyModeTree = nullptr;
    QHash<QString, XmlElement *> m_cellsByName;
    // By family, then by name: a state looks up every component of its energy mode.
    QHash<QString, QHash<QString, XmlElement *>> m_componentsByFamily;
    QMultiHash<QString, XmlElement *> m_modesByFamily;

    static DefinitionManager *theInstance;
};
