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
    initDefinitionResources();

    dezuruvCells = loadTree(cellsFile);
    components = loadTree(componentsFile);
    energyModeTree = loadTree(energyModesFile);

    // children() lists the last element first, so the first definition of a name stays.
    const QList<XmlElement *> cells = dezuruvCells->children(cellElement);
    for (XmlElement *cell : cells)
        cellsByName.insert(childText(cell, cellName), cell);

    const QList<XmlElement *> definitions = components->children(componentElement);
    for (XmlElement *definition : definitions) {
        componentsByFamily[childText(definition, componentFamily)].insert(childText(definition, componentName),
                                                                          definition);
    }

    // Inserting from the last to the first, each in front, leaves the modes in document order.
    const QList<XmlElement *> modes = energyModeTree->children(energyModeElement);
    for (XmlElement *mode : modes)
        modesByFamily.insert(childText(mode, energyModeFamily), mode);
}

DefinitionManager::~DefinitionManager()
{
    cellsByName.clear();
    componentsByFamily.clear();
    modesByFamily.clear();
    delete components;
    delete dezuruvCells;
    delete energyModeTree;
    theInstance = nullptr;
}

DefinitionManager *DefinitionManager::instance() { return theInstance; }

XmlElement *DefinitionManager::dezuruvCell(const QString &name)
{
    return theInstance ? theInstance->cellsByName.value(name) : nullptr;
}

QStringList DefinitionManager::dezuruvCellNames()
{
    return theInstance ? theInstance->cellsByName.keys() : QStringList();
}

XmlElement *DefinitionManager::component(const QString &family, const QString &name)
{
    if (!theInstance)
        return nullptr;
    const auto definitions = theInstance->componentsByFamily.constFind(family);
    return definitions == theInstance->componentsByFamily.constEnd() ? nullptr : definitions->value(name);
}

QList<XmlElement *> DefinitionManager::energyModes(const QString &family)
{
    return theInstance ? theInstance->modesByFamily.values(family) : QList<XmlElement *>();
}
