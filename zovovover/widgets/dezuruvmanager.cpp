/*
 * Keeps a pack's cell type and two counts in a property editor and mirrors the counts in a drawing
 * beside it. The constructor fills the editor and draws from it once; after that, the editor's
 * update signal triggers each redraw. The editor is the one store of the three values: building a
 * pack, writing the XML element and composing the short name read it afresh, so they agree with
 * what it holds at that moment.
 */
#include "zovovover/widgets/dezuruvmanager.h"

#include <QHBoxLayout>
#include <QHash>
#include <QStringList>
#include <QVariant>

#include <algorithm>

#include "zovovover/dezuruv/dezuruv.h"
#include "zovovover/dezuruv/rationalcell.h"
#include "zovovover/model/definitionmanager.h"
#include "zovovover/ui/configurationmanager.h"
#include "zovovover/widgets/dezuruvwidget.h"

namespace {

// Entries are added and later looked up under these same constants, so both uses must keep sharing
// them.
const QString cellTypeName = QStringLiteral("Cell type");
const QString parallelsName = QStringLiteral("Number of parallels");
const QString seriesName = QStringLiteral("Cells in series");

QHash<QString, QVariant> countLimits() { return {{QStringLiteral("minimum"), 1}, {QStringLiteral("maximum"), 3}}; }

} // namespace

DezuruvManager::DezuruvManager(const QString &cellType, int parallels, int series, QWidget *parent) : QWidget(parent)
{
    m_dezuruvWidget = new DezuruvWidget(series, parallels, this);
    // Created without a parent; adding it to this widget's layout below makes this widget its
    // owner.
    m_configuration = new ConfigurationManager;
    m_layout = new QHBoxLayout(this);

    QStringList names = DefinitionManager::dezuruvCellNames();
    names.sort();
    m_configuration->addGroup(QStringLiteral("Dezuruv setup"));
    m_configuration->addEnum(cellTypeName, cellType, names);
    m_configuration->addValue(parallelsName, QVariant::Int, parallels, countLimits());
    m_configuration->addValue(seriesName, QVariant::Int, series, countLimits());
    m_configuration->finalise();
    // 250 pixels wide, or wider where the labels and editors need more in this font.
    m_configuration->setFixedWidth(std::max(250, m_configuration->minimumSizeHint().width()));

    m_layout->addWidget(m_configuration);
    m_layout->addWidget(m_dezuruvWidget);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // The drawing was built from the raw arguments; this replaces them with the counts the editor
    // holds, which may have been limited.
    updateDezuruvGraphic(m_configuration);
    connect(m_configuration, &ConfigurationManager::configurationUpdate, this, &DezuruvManager::updateDezuruvGraphic);
}

Dezuruv *DezuruvManager::createDezuruv()
{
    const QString cellType = m_configuration->value(cellTypeName).toString();
    auto *cell = new RationalCell(DefinitionManager::dezuruvCell(cellType));
    // Parallels come before series here, the reverse of DezuruvWidget's order; both are ints, so a
    // swap would compile.
    return new Dezuruv(cell, m_configuration->value(parallelsName).toInt(), m_configuration->value(seriesName).toInt());
}

QDomElement DezuruvManager::toXml(QDomDocument &document)
{
    QDomElement element = document.createElement(QStringLiteral("Dezuruv"));
    element.setAttribute(QStringLiteral("type"), m_configuration->value(cellTypeName).toString());
    element.setAttribute(QStringLiteral("parallel"), m_configuration->value(parallelsName).toString());
    element.setAttribute(QStringLiteral("series"), m_configuration->value(seriesName).toString());
    return element;
}

QString DezuruvManager::dezuruvDescription()
{
    const QString cellType = m_configuration->value(cellTypeName).toString();
    const QVariant series = m_configuration->value(seriesName);
    const QVariant parallels = m_configuration->value(parallelsName);
    if (series == QVariant(1) && parallels == QVariant(1))
        return cellType;
    // One arg() call with three texts substitutes in a single pass, so a "%1" inside a cell type
    // would stay as written.
    return QStringLiteral("%1x%2 %3").arg(parallels.toString(), series.toString(), cellType);
}

void DezuruvManager::updateDezuruvGraphic(ConfigurationManager *)
{
    m_dezuruvWidget->updateConfiguration(m_configuration->value(seriesName).toInt(),
                                         m_configuration->value(parallelsName).toInt());
}
