#include "zovovover/widgets/sequenceplotter.h"

#include <QDebug>
#include <QItemSelectionModel>
#include <QLinearGradient>
#include <QStandardItemModel>

#include <qwt_plot_histogram.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_engine.h>
#include <qwt_series_data.h>

#include "zovovover/model/definitionnames.h"
#include "zovovover/model/period.h"
#include "zovovover/model/sivalue.h"
#include "zovovover/model/state.h"
#include "zovovover/widgets/siscaledraw.h"

SequencePlotter::SequencePlotter(QItemSelectionModel *selectionModel, QWidget *parent) :
    QwtPlot(parent), m_selectionModel(selectionModel), m_histogram(new QwtPlotHistogram)
{
    setCanvasBackground(QBrush(QColor(QStringLiteral("#B2B4B3"))));
    setTitle(tr("Current consumption profile"));

    setAxisScaleEngine(QwtPlot::yLeft, new QwtLogScaleEngine(10));
    setAxisScaleDraw(QwtPlot::yLeft, new SIScaleDraw(QStringLiteral("A"), 1));
    setAxisScaleDraw(QwtPlot::xBottom, new SIScaleDraw(QStringLiteral("s"), 1));
    setAxisAutoScale(QwtPlot::yLeft, true);
    setAxisAutoScale(QwtPlot::xBottom, true);

    // Columns rise from 10 nA on the logarithmic axis.
    m_histogram->setBaseline(SIValue(10.0, QStringLiteral("nA")).value());
    m_histogram->setPen(QPen(QColor(QStringLiteral("#BD8A5E"))));
    // Logical coordinates: the gradient spans one pixel, so the columns show its end colour.
    QLinearGradient gradient(QPointF(0.0, 0.0), QPointF(1.0, 1.0));
    gradient.setColorAt(0.0, QColor(QStringLiteral("#007EA3")));
    gradient.setColorAt(1.0, QColor(QStringLiteral("#BED600")));
    gradient.setCoordinateMode(QGradient::LogicalMode);
    gradient.setSpread(QGradient::PadSpread);
    m_histogram->setBrush(QBrush(gradient));
    m_histogram->setStyle(QwtPlotHistogram::Columns);
    m_histogram->attach(this);
}

void SequencePlotter::refresh()
{
    auto *model = m_selectionModel ? qobject_cast<QStandardItemModel *>(m_selectionModel->model()) : nullptr;
    if (!model) {
        qCritical() << "The current profile needs the state list's QStandardItemModel";
        return;
    }
    m_samples.clear();
    Period period;
    period.voltage = supplyVoltage.value();
    double start = 0.0;
    for (int row = 0; row < model->rowCount(); ++row) {
        // Rows of other kinds, such as "Add state", take no room.
        auto *state = dynamic_cast<State *>(model->item(row, 0));
        if (!state)
            continue;
        period.current = 0.0;
        state->fillPeriod(period);
        m_samples.append(QwtIntervalSample(period.current, QwtInterval(start, start + period.duration)));
        start += period.duration;
    }
    m_histogram->setData(new QwtIntervalSeriesData(m_samples));
    // Without states there is nothing to scale: the axes show no ticks and no labels. States
    // without any time get a time axis from 0, where an automatic scale would centre on 0 and
    // label negative times.
    for (const int axis : {QwtPlot::yLeft, QwtPlot::xBottom}) {
        QwtScaleDraw *draw = axisScaleDraw(axis);
        draw->enableComponent(QwtAbstractScaleDraw::Ticks, !m_samples.isEmpty());
        draw->enableComponent(QwtAbstractScaleDraw::Labels, !m_samples.isEmpty());
    }
    if (start > 0.0 || m_samples.isEmpty())
        setAxisAutoScale(QwtPlot::xBottom, true);
    else
        setAxisScale(QwtPlot::xBottom, 0.0, 1.0);
    updateLayout();
    replot();
}
