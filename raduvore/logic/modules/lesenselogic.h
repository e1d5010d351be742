#pragma once

#include "raduvore/logic/framework/custommodulelogic.h"

#include <QSize>

#include <array>

class QGraphicsScene;

namespace chip_config {

class PackageGraphicsView;

// Settings of the low-energy sensor interface: 42 core settings, a record of 19 settings for each
// of the 16 scan channels and of 2 for each of the 8 alternative excitation pins; an editor with
// the channels on tabs and a timing diagram of the selected channel; and the body of its setup
// function. The registry creates no such logic; it is built directly.
class LesenseLogic : public CustomModuleLogic
{
    Q_OBJECT

public:
    static constexpr int channelCount = 16;
    static constexpr int altExPinCount = 8;
    static constexpr int channelSettingCount = 19;
    static constexpr int altExSettingCount = 2;
    // Positions within a channel record.
    enum ChannelSetting {
        EnaScanCh,
        ChConfOwn,
        EnaInt,
        ChPinExMode,
        ChPinIdleMode,
        UseAltEx,
        ShiftRes,
        InvRes,
        StoreCntRes,
        ExClk,
        SampleClk,
        ExTime,
        SampleDelay,
        MeasDelay,
        AcmpThres,
        SampleMode,
        IntMode,
        CntThres,
        CompMode
    };
    // Positions within a pin record.
    enum AltExSetting { IdleConf, AlwaysEx };
    using ChannelRecord = std::array<Parameter *, channelSettingCount>;
    using AltExRecord = std::array<Parameter *, altExSettingCount>;

    // The scene rectangle of the timing diagram, in scene units.
    static const QSize diagramSize;

    explicit LesenseLogic(ModuleConfig *config);
    // Deletes the settings and the last timing scene.
    ~LesenseLogic() override;

    void createWidget(QWidget *parent) override;
    QString generateCode() override;
    // The channel blocks, then the alternative excitation block if an enabled channel uses it.
    QString generateChannelCode();
    QString generateAltExCode();
    // Redraws the selected channel's timing; nothing without an editor.
    void drawTimingDiagram();

    // The scene of the last editor built; null before the first.
    QGraphicsScene *getTimingScene() const { return m_timingScene; }
    int getCurrentChannel() const { return m_currentChannel; }
    const std::array<ChannelRecord, channelCount> &getChannelParams() const { return m_channelParams; }
    const std::array<AltExRecord, altExPinCount> &getAltExParams() const { return m_altExParams; }

    // Core settings, in declaration order.
    Parameter *scanStart;
    Parameter *pcTop;
    Parameter *pcPresc;
    Parameter *prsSel;
    Parameter *scanConfSel;
    Parameter *invACMP0;
    Parameter *invACMP1;
    Parameter *dualSample;
    Parameter *storeScanRes;
    Parameter *bufOverWr;
    Parameter *bufTrigLevel;
    Parameter *wakeupOnDMA;
    Parameter *biasMode;
    Parameter *debugRun;
    Parameter *startDelay;
    Parameter *lfPresc;
    Parameter *auxPresc;
    Parameter *dacCh0Data;
    Parameter *dacCh0ConvMode;
    Parameter *dacCh0OutMode;
    Parameter *dacCh1Data;
    Parameter *dacCh1ConvMode;
    Parameter *dacCh1OutMode;
    Parameter *dacPresc;
    Parameter *dacRef;
    Parameter *acmp0Mode;
    Parameter *acmp1Mode;
    Parameter *warmupMode;
    Parameter *decInput;
    Parameter *initState;
    Parameter *chkState;
    Parameter *intMap;
    Parameter *hystPRS0;
    Parameter *hystPRS1;
    Parameter *hystPRS2;
    Parameter *hystIRQ;
    Parameter *prsCount;
    Parameter *prsChSel0;
    Parameter *prsChSel1;
    Parameter *prsChSel2;
    Parameter *prsChSel3;
    Parameter *altExMap;

protected Q_SLOTS:
    void parameterChanged(Parameter *p) override;

private Q_SLOTS:
    void currentChannelChanged(int index);

private:
    void addChannelParameters(int n);
    void addAltExParameters(int n);
    PackageGraphicsView *createTimingView(QGraphicsScene *scene);
    // Whether channel n runs with its own configuration; channel 0 always does.
    bool hasOwnConfiguration(int n) const;
    int channelOf(const Parameter *p, ChannelSetting position) const;
    void applyChannelPageRule(int n, bool enabled);
    void setAcmpThresHelp(int firstChannel, const QString &dataControl);

    QGraphicsScene *m_timingScene = nullptr;
    int m_currentChannel = 0;
    std::array<ChannelRecord, channelCount> m_channelParams{};
    std::array<AltExRecord, altExPinCount> m_altExParams{};
};

} // namespace chip_config
