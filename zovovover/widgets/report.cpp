#include "zovovover/widgets/report.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <qwt_scale_draw.h>
#include <qwt_scale_engine.h>
#include <qwt_thermo.h>

#include "zovovover/model/sivalue.h"
#include "zovovover/widgets/plot.h"

namespace {

const int refreshInterval = 50; // ms
const double secondsPerHour = 3600.0;

// Divides a charge scale in ampere-seconds at round numbers of ampere-hours, the unit it is
// labelled in.
class ChargeScaleEngine : public QwtLinearScaleEngine
{
public:
    QwtScaleDiv divideScale(double x1, double x2, int maxMajorSteps, int maxMinorSteps, double stepSize) const override
    {
        const QwtScaleDiv hours = QwtLinearScaleEngine::divideScale(
            x1 / secondsPerHour, x2 / secondsPerHour, maxMajorSteps, maxMinorSteps, stepSize / secondsPerHour);
        QList<double> ticks[QwtScaleDiv::NTickTypes];
        for (int type = 0; type < QwtScaleDiv::NTickTypes; ++type) {
            for (double tick : hours.ticks(type)) {
                const double seconds = tick * secondsPerHour;
                if (seconds >= qMin(x1, x2) && seconds <= qMax(x1, x2))
                    ticks[type].append(seconds);
            }
        }
        return QwtScaleDiv(x1, x2, ticks);
    }
};

// A charge in ampere-seconds written as ampere-hours: 792 A s reads 220.000mAh at three decimals.
QString chargeText(double charge, int precision)
{
    return SIValue(charge / secondsPerHour, QStringLiteral("Ah")).toString(precision);
}

// Labels a charge scale in ampere-seconds with ampere-hour texts.
class ChargeScaleDraw : public QwtScaleDraw
{
public:
    QwtText label(double charge) const override { return QwtText(chargeText(charge, 1)); }
};

QwtThermo *chargeBar(double fullCharge, QWidget *parent)
{
    auto *bar = new QwtThermo(parent);
    bar->setOrientation(Qt::Horizontal);
    bar->setScalePosition(QwtThermo::LeadingScale);
    bar->setScaleEngine(new ChargeScaleEngine);
    bar->setScaleDraw(new ChargeScaleDraw);
    bar->setScaleMaxMajor(6);
    bar->setScaleMaxMinor(5);
    bar->setScale(0.0, fullCharge);
    bar->setFillBrush(QBrush(QColor(QStringLiteral("#BED600"))));
    bar->setValue(0.0);
    // Six labels side by side in the narrow column.
    QFont font = bar->font();
    font.setPointSizeF(font.pointSizeF() * 0.8);
    bar->setFont(font);
    return bar;
}

} // namespace

Report::Report(const ReportData &data, double startVoltage, QWidget *parent) :
    QWidget(parent), plot(new Plot(data, startVoltage, this)), refreshTimer(this)
{
    setWindowTitle(data.name());

    auto *mcuBox = new QGroupBox(tr("MCU"), this);
    averageCurrentLabel = new QLabel(mcuBox);
    averageCurrentLabel->setAlignment(Qt::AlignLeft);
    operatingTimeLabel = new QLabel(mcuBox);
    operatingTimeLabel->setAlignment(Qt::AlignLeft);
    auto *mcuLayout = new QVBoxLayout(mcuBox);
    mcuLayout->addWidget(averageCurrentLabel);
    mcuLayout->addWidget(operatingTimeLabel);

    auto *dezuruvBox = new QGroupBox(tr("Dezuruv"), this);
    auto *ratedCapacityLabel = new QLabel(tr("Rated capacity:  %1").arg(data.ratedCapacity().toString(-1)), dezuruvBox);
    usedCapacityLabel = new QLabel(dezuruvBox);
    usedCapacityLabel->setToolTip(tr("Charge which has been drawn from the battery including self discharge."));
    usedCapacityBar = chargeBar(data.initialCharge(), dezuruvBox);
    utilizedCapacityLabel = new QLabel(dezuruvBox);
    utilizedCapacityLabel->setToolTip(tr("Charge used by MCU and peripherals"));
    utilizedCapacityBar = chargeBar(data.initialCharge(), dezuruvBox);
    warningLabel = new QLabel(tr("The simulation ran for more than %1 which is the expiration date as provided by the "
                                 "manufacturer.Be advised that battery might stop to operate earlier than quoted. ")
                                  .arg(data.dezuruvLife().toString(-1)),
                              dezuruvBox);
    warningLabel->setWordWrap(true);
    warningLabel->setObjectName(QStringLiteral("warning"));
    warningLabel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    warningLabel->hide();
    auto *dezuruvLayout = new QVBoxLayout(dezuruvBox);
    dezuruvLayout->addWidget(ratedCapacityLabel);
    dezuruvLayout->addWidget(usedCapacityLabel);
    dezuruvLayout->addWidget(usedCapacityBar);
    dezuruvLayout->addWidget(utilizedCapacityLabel);
    dezuruvLayout->addWidget(utilizedCapacityBar);
    dezuruvLayout->addWidget(warningLabel);

    auto *column = new QVBoxLayout;
    column->addWidget(mcuBox);
    column->addWidget(dezuruvBox);
    column->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(column, 0);
    layout->addWidget(plot, 3);

    connect(&refreshTimer, &QTimer::timeout, this, &Report::updateReport);
    refreshTimer.start(refreshInterval);
}

Report::~Report() { refreshTimer.stop(); }

void Report::showReportData(const ReportData &data)
{
    averageCurrentLabel->setText(
        tr("Average current: %1").arg(SIValue(data.averageCurrent(), QStringLiteral("A")).toString(3)));
    operatingTimeLabel->setText(
        tr("Estimated system operating time: %1").arg(SIValue(data.operatingTime(), QStringLiteral("s")).toString(3)));
    usedCapacityLabel->setText(tr("Used capacity: %1").arg(chargeText(data.usedCharge(), 3)));
    usedCapacityBar->setValue(data.usedCharge());
    utilizedCapacityLabel->setText(tr("Utilized capacity: %1").arg(chargeText(data.utilizedCharge(), 3)));
    utilizedCapacityBar->setValue(data.utilizedCharge());
    show();
    // Once shown, the warning stays.
    if (data.operatingTime() > data.dezuruvLife().value())
        warningLabel->show();
}

void Report::updateCurrentReportData(ReportData data)
{
    // Drawn on the next tick: updates faster than the timer show only the newest.
    reportData = data;
    isUpToDate = false;
}

void Report::updateReport()
{
    if (isUpToDate)
        return;
    plot->setRawData(reportData);
    showReportData(reportData);
    isUpToDate = true;
}

void Report::saveReport(ReportData data)
{
    refreshTimer.stop();
    // The copy comes first: the run may release everything it owns once it hears dataSaved().
    plot->setData(data);
    QPointer<Report> self(this);
    emit dataSaved();
    // A listener may have closed the tab.
    if (self)
        showReportData(data);
}
