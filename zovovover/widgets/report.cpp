/*
 * Shows the figures of one run next to its voltage plot and paces how often they are redrawn. New
 * data is only stored and flagged; the next timer tick hands it to the plot and the labels, so a
 * burst of updates costs one redraw. The final data bypasses the timer, which is stopped first.
 * The bars work in ampere-seconds, and their helpers convert to ampere-hours just for placing
 * ticks and writing texts.
 */
#include "zovovover/widgets/report.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <qwt_scale_draw.h>
#include <qwt_scale_engine.h>
#include <qwt_thermo.h>

#include "util/screenfit.h"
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
    // The base class picks round steps in hours, and the ticks are then scaled back. A bar from 0
    // to 792 A s is 0 to 0.22 Ah; with at most 6 steps the engine chooses 0.05 Ah, which puts
    // major ticks at 0, 180, 360, 540 and 720 A s. Dividing the ampere-seconds directly would give
    // steps of 200 A s, or 55.6 mAh. A step size of 0, which leaves the choice to the engine, is
    // still 0 after the division.
    QwtScaleDiv divideScale(double x1, double x2, int maxMajorSteps, int maxMinorSteps, double stepSize) const override
    {
        const QwtScaleDiv hours = QwtLinearScaleEngine::divideScale(
            x1 / secondsPerHour, x2 / secondsPerHour, maxMajorSteps, maxMinorSteps, stepSize / secondsPerHour);
        QList<double> ticks[QwtScaleDiv::NTickTypes];
        for (int type = 0; type < QwtScaleDiv::NTickTypes; ++type) {
            for (double tick : hours.ticks(type)) {
                const double seconds = tick * secondsPerHour;
                // The ends may come in descending order, hence the minimum and maximum; a tick
                // that rounding carries past an end is left out.
                if (seconds >= qMin(x1, x2) && seconds <= qMax(x1, x2))
                    ticks[type].append(seconds);
            }
        }
        // The ends are the caller's own values, not converted there and back, so rounding cannot
        // shift them.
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
    // Engine, draw and tick limits come first so that this scale is built with them. The bar owns
    // the engine and the draw.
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

Report::Report(const ReportData &reportData, double startVoltage, QWidget *parent) :
    QWidget(parent), m_plot(new Plot(reportData, startVoltage, this)), m_refreshTimer(this)
{
    setWindowTitle(reportData.name());

    auto *mcuBox = new QGroupBox(tr("MCU"), this);
    m_averageCurrentLabel = new QLabel(mcuBox);
    m_averageCurrentLabel->setAlignment(Qt::AlignLeft);
    m_operatingTimeLabel = new QLabel(mcuBox);
    m_operatingTimeLabel->setAlignment(Qt::AlignLeft);
    auto *mcuLayout = new QVBoxLayout(mcuBox);
    mcuLayout->addWidget(m_averageCurrentLabel);
    mcuLayout->addWidget(m_operatingTimeLabel);

    auto *dezuruvBox = new QGroupBox(tr("Dezuruv"), this);
    auto *ratedCapacityLabel =
        new QLabel(tr("Rated capacity:  %1").arg(reportData.ratedCapacity().toString(-1)), dezuruvBox);
    m_usedCapacityLabel = new QLabel(dezuruvBox);
    m_usedCapacityLabel->setToolTip(tr("Charge which has been drawn from the battery including self discharge."));
    // Both bars span the battery's initial charge, so their fills can be compared directly.
    m_usedCapacityBar = chargeBar(reportData.initialCharge(), dezuruvBox);
    m_utilizedCapacityLabel = new QLabel(dezuruvBox);
    m_utilizedCapacityLabel->setToolTip(tr("Charge used by MCU and peripherals"));
    m_utilizedCapacityBar = chargeBar(reportData.initialCharge(), dezuruvBox);
    m_warningLabel =
        new QLabel(tr("The simulation ran for more than %1 which is the expiration date as provided by the "
                      "manufacturer.Be advised that battery might stop to operate earlier than quoted. ")
                       .arg(reportData.dezuruvLife().toString(-1)),
                   dezuruvBox);
    m_warningLabel->setWordWrap(true);
    m_warningLabel->setObjectName(QStringLiteral("warning"));
    m_warningLabel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    // Hidden explicitly, it stays hidden when the tab is shown; showReportData() reveals it once
    // the operating time exceeds the shelf life.
    m_warningLabel->hide();
    auto *dezuruvLayout = new QVBoxLayout(dezuruvBox);
    dezuruvLayout->addWidget(ratedCapacityLabel);
    dezuruvLayout->addWidget(m_usedCapacityLabel);
    dezuruvLayout->addWidget(m_usedCapacityBar);
    dezuruvLayout->addWidget(m_utilizedCapacityLabel);
    dezuruvLayout->addWidget(m_utilizedCapacityBar);
    dezuruvLayout->addWidget(m_warningLabel);

    auto *column = new QVBoxLayout;
    column->addWidget(mcuBox);
    column->addWidget(dezuruvBox);
    column->addStretch(1);
    // On a small screen the figures and the plot scroll within the tab.
    auto *layout = new QHBoxLayout(util::scrollingContent(this));
    layout->addLayout(column, 0);
    layout->addWidget(m_plot, 3);

    connect(&m_refreshTimer, &QTimer::timeout, this, &Report::updateReport);
    // Ticks before the first update draw nothing, since m_isUpToDate starts out true.
    m_refreshTimer.start(refreshInterval);
}

Report::~Report() { m_refreshTimer.stop(); }

void Report::showReportData(const ReportData &reportData)
{
    m_averageCurrentLabel->setText(
        tr("Average current: %1").arg(SIValue(reportData.averageCurrent(), QStringLiteral("A")).toString(3)));
    m_operatingTimeLabel->setText(tr("Estimated system operating time: %1")
                                      .arg(SIValue(reportData.operatingTime(), QStringLiteral("s")).toString(3)));
    m_usedCapacityLabel->setText(tr("Used capacity: %1").arg(chargeText(reportData.usedCharge(), 3)));
    // Bar and text take the same ampere-seconds: with a full charge of 792 A s, 396 A s fill half
    // the bar and read 110.000mAh.
    m_usedCapacityBar->setValue(reportData.usedCharge());
    m_utilizedCapacityLabel->setText(tr("Utilized capacity: %1").arg(chargeText(reportData.utilizedCharge(), 3)));
    m_utilizedCapacityBar->setValue(reportData.utilizedCharge());
    show();
    // Once shown, the warning stays.
    if (reportData.operatingTime() > reportData.dezuruvLife().value())
        m_warningLabel->show();
}

void Report::updateCurrentReportData(ReportData reportData)
{
    // Drawn on the next tick: updates faster than the timer show only the newest.
    m_reportData = reportData;
    m_isUpToDate = false;
}

void Report::updateReport()
{
    if (m_isUpToDate)
        return;
    m_plot->setRawData(m_reportData);
    showReportData(m_reportData);
    m_isUpToDate = true;
}

void Report::saveReport(ReportData reportData)
{
    // A later tick would call setRawData() and point the curve back at shared points, undoing the
    // copy made next.
    m_refreshTimer.stop();
    // The copy comes first: the run may release everything it owns once it hears dataSaved().
    m_plot->setData(reportData);
    // Directly connected listeners run inside the emit, so this object may be gone when it
    // returns; no member may be touched before the check.
    QPointer<Report> self(this);
    emit dataSaved();
    // A listener may have closed the tab.
    if (self)
        showReportData(reportData);
}
