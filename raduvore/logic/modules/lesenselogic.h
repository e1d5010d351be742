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
    Parameter *m_scanStart;
    Parameter *m_pcTop;
    Parameter *m_pcPresc;
    Parameter *m_prsSel;
    Parameter *m_scanConfSel;
    Parameter *m_invACMP0;
    Parameter *m_invACMP1;
    Parameter *m_dualSample;
    Parameter *m_storeScanRes;
    Parameter *m_bufOverWr;
    Parameter *m_bufTrigLevel;
    Parameter *m_wakeupOnDMA;
    Parameter *m_biasMode;
    Parameter *m_debugRun;
    Parameter *m_startDelay;
    Parameter *m_lfPresc;
    Parameter *m_auxPresc;
    Parameter *m_dacCh0Data;
    Parameter *m_dacCh0ConvMode;
    Parameter *m_dacCh0OutMode;
    Parameter *m_dacCh1Data;
    Parameter *m_dacCh1ConvMode;
    Parameter *m_dacCh1OutMode;
    Parameter *m_dacPresc;
    Parameter *m_dacRef;
    Parameter *m_acmp0Mode;
    Parameter *m_acmp1Mode;
    Parameter *m_warmupMode;
    Parameter *m_decInput;
    Parameter *m_initState;
    Parameter *m_chkState;
    Parameter *m_intMap;
    Parameter *m_hystPRS0;
    Parameter *m_hystPRS1;
    Parameter *m_hystPRS2;
    Parameter *m_hystIRQ;
    Parameter *m_prsCount;
    Parameter *m_prsChSel0;
    Parameter *m_prsChSel1;
    Parameter *m_prsChSel2;
    Parameter *m_prsChSel3;
    Parameter *m_altExMap;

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
