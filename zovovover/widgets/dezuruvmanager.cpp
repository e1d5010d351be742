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

const QString cellTypeName = QStringLiteral("Cell type");
const QString parallelsName = QStringLiteral("Number of parallels");
const QString seriesName = QStringLiteral("Cells in series");

QHash<QString, QVariant> countLimits() { return {{QStringLiteral("minimum"), 1}, {QStringLiteral("maximum"), 3}}; }

} // namespace

DezuruvManager::DezuruvManager(const QString &cellType, int parallels, int series, QWidget *parent) : QWidget(parent)
{
    dezuruvWidget = new DezuruvWidget(series, parallels, this);
    configuration = new ConfigurationManager;
    layout = new QHBoxLayout(this);

    QStringList names = DefinitionManager::dezuruvCellNames();
    names.sort();
    configuration->addGroup(QStringLiteral("Dezuruv setup"));
    configuration->addEnum(cellTypeName, cellType, names);
    configuration->addValue(parallelsName, QVariant::Int, parallels, countLimits());
    configuration->addValue(seriesName, QVariant::Int, series, countLimits());
    configuration->finalise();
    // 250 pixels wide, or wider where the labels and editors need more in this font.
    configuration->setFixedWidth(std::max(250, configuration->minimumSizeHint().width()));

    layout->addWidget(configuration);
    layout->addWidget(dezuruvWidget);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    updateDezuruvGraphic(configuration);
    connect(configuration, &ConfigurationManager::configurationUpdate, this, &DezuruvManager::updateDezuruvGraphic);
}

Dezuruv *DezuruvManager::createDezuruv()
{
    const QString cellType = configuration->value(cellTypeName).toString();
    auto *cell = new RationalCell(DefinitionManager::dezuruvCell(cellType));
    return new Dezuruv(cell, configuration->value(parallelsName).toInt(), configuration->value(seriesName).toInt());
}

QDomElement DezuruvManager::toXml(QDomDocument &document)
{
    QDomElement element = document.createElement(QStringLiteral("Dezuruv"));
    element.setAttribute(QStringLiteral("type"), configuration->value(cellTypeName).toString());
    element.setAttribute(QStringLiteral("parallel"), configuration->value(parallelsName).toString());
    element.setAttribute(QStringLiteral("series"), configuration->value(seriesName).toString());
    return element;
}

QString DezuruvManager::dezuruvDescription()
{
    const QString cellType = configuration->value(cellTypeName).toString();
    const QVariant series = configuration->value(seriesName);
    const QVariant parallels = configuration->value(parallelsName);
    if (series == QVariant(1) && parallels == QVariant(1))
        return cellType;
    return QStringLiteral("%1x%2 %3").arg(parallels.toString(), series.toString(), cellType);
}

void DezuruvManager::updateDezuruvGraphic(ConfigurationManager *)
{
    dezuruvWidget->updateConfiguration(configuration->value(seriesName).toInt(),
                                       configuration->value(parallelsName).toInt());
}
