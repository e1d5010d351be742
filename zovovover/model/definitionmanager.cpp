/*
 * Loads three definition trees when the single instance is constructed, indexes their elements by
 * name or family, and answers static lookups from those tables. The lookups hand out pointers
 * obtained from the trees, which the destructor deletes, so a result should not outlive the
 * instance. Without an instance they give null or an empty list.
 */
#include "zovovover/model/definitionmanager.h"

#include <QtGlobal>

#include "zovovover/model/definitionnames.h"
#include "zovovover/model/xmlelement.h"
#include "zovovover/model/xmlfile.h"
#include "zovovover/resources/definitionresources.h"

DefinitionManager *DefinitionManager::theInstance = nullptr;

XmlElement *DefinitionManager::loadTree(const QString &path)
{
    XmlFile file(path);
    return new XmlElement(file.rootElement());
}

DefinitionManager::DefinitionManager()
{
    if (theInstance)
        qFatal("Tried to construct singleton DefinitionManager twice");
    theInstance = this;
    // The three paths below start with ":/", Qt's prefix for embedded resources, so this call
    // comes before the first load.
    initDefinitionResources();

    m_dezuruvCells = loadTree(cellsFile);
    m_components = loadTree(componentsFile);
    m_energyModeTree = loadTree(energyModesFile);

    // children() lists the last element first, so the first definition of a name stays.
    const QList<XmlElement *> cells = m_dezuruvCells->children(cellElement);
    // QHash::insert replaces the value under an equal key: of two cells with one name, the later
    // in the file goes in first and the earlier then takes its place.
    for (XmlElement *cell : cells)
        m_cellsByName.insert(childText(cell, cellName), cell);

    const QList<XmlElement *> definitions = m_components->children(componentElement);
    for (XmlElement *definition : definitions) {
        m_componentsByFamily[childText(definition, componentFamily)].insert(childText(definition, componentName),
                                                                            definition);
    }

    // Inserting from the last to the first, each in front, leaves the modes in document order.
    const QList<XmlElement *> modes = m_energyModeTree->children(energyModeElement);
    for (XmlElement *mode : modes)
        m_modesByFamily.insert(childText(mode, energyModeFamily), mode);
}

DefinitionManager::~DefinitionManager()
{
    m_cellsByName.clear();
    m_componentsByFamily.clear();
    m_modesByFamily.clear();
    delete m_components;
    delete m_dezuruvCells;
    delete m_energyModeTree;
    theInstance = nullptr;
}

DefinitionManager *DefinitionManager::instance() { return theInstance; }

XmlElement *DefinitionManager::dezuruvCell(const QString &name)
{
    return theInstance ? theInstance->m_cellsByName.value(name) : nullptr;
}

QStringList DefinitionManager::dezuruvCellNames()
{
    return theInstance ? theInstance->m_cellsByName.keys() : QStringList();
}

XmlElement *DefinitionManager::component(const QString &family, const QString &name)
{
    if (!theInstance)
        return nullptr;
    // constFind leaves the table alone for an unknown family, where operator[] on a non-const hash
    // would add an empty entry.
    const auto definitions = theInstance->m_componentsByFamily.constFind(family);
    return definitions == theInstance->m_componentsByFamily.constEnd() ? nullptr : definitions->value(name);
}

QList<XmlElement *> DefinitionManager::energyModes(const QString &family)
{
    return theInstance ? theInstance->m_modesByFamily.values(family) : QList<XmlElement *>();
}
