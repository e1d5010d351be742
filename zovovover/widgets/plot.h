#pragma once

#include <QFont>

#include <qwt_plot.h>

#include "zovovover/simulation/reportdata.h"

class QwtPlotCurve;
class QwtPlotMarker;

// The battery voltage over the simulated time of one report: the curve, a vertical line at the
// battery's shelf life and a horizontal line at the minimum operating voltage.
class Plot : public QwtPlot
{
    Q_OBJECT

public:
    // The data is read during construction only.
    Plot(const ReportData &data, double startVoltage, QWidget *parent = nullptr);

    // The curve takes a copy of the data's points.
    void setData(const ReportData &data);
    // The curve shows the data's points without copying them; the plot keeps a copy of the data
    // that holds them.
    void setRawData(const ReportData &data);
    // Range and step of the time axis from the data's operating time; automatic scaling until
    // that first exceeds a day.
    void updateTimeAxis(const ReportData &data);

    // The title's font shrinks (down to 7 points) until its longest word fits `width`, the canvas
    // width: the title wraps between words, and a wider word would be cut at both ends.
    void fitTitle(int width);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QwtPlotCurve *m_curve;
    QwtPlotMarker *m_shelfLifeMarker;
    QwtPlotMarker *m_minimumVoltageMarker;
    ReportData m_shownData;
    QFont m_titleFont;
};
