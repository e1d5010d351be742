/*
 * Feeds a module's stored crystal values into one oscillator calculation and adds the code it
 * yields to the generated code. The constructor makes the calculation and replays the store into
 * it; createWidget() then builds a panel whose settings drive that same calculation.
 * generateCode() first refuses stored texts that no setting can take, then reads the calculation's
 * code as the last run left it. The constructor, the refusal and the check each go through the
 * same keys, so a new setting has to be added to all of them and to the panel.
 */
#include "raduvore/xo/customlogicxo.h"

#include "raduvore/ccode/ccodecontainer.h"
#include "raduvore/ccode/chardcode.h"
#include "raduvore/logic/framework/customsetting.h"
#include "raduvore/logic/framework/latin1text.h"
#include "raduvore/logic/framework/storedvalue.h"
#include "raduvore/model/module.h"
#include "raduvore/model/part.h"
#include "raduvore/model/project/moduleconfig.h"
#include "raduvore/xo/customlogicxowidget.h"
#include "raduvore/xo/oscillatorconfig.h"
#include "raduvore/xo/xosettings_p.h"
#include "util/displaytext.h"
#include "util/exceptions.h"

#include <boost/lexical_cast/try_lexical_convert.hpp>

#include <cmath>
#include <memory>

namespace chip_config {

namespace {

using xo_settings::NumberSetting;

// The stored text of the key; empty when the key is not stored.
std::string storedText(const ModuleConfig *config, const char *key)
{
    // Callers can't tell a missing key from a stored empty text; both count as nothing stored.
    const ModuleConfig::KeyValueStore &store = config->getCustomKeyValueStore();
    const auto found = store.find(key);
    return found == store.end() ? std::string() : found->second;
}

// The whole text as one number, as the number settings read it; not-a-number is no number.
bool toNumber(const std::string &text, double &number)
{
    // The conversion needs the entire text, so "12.5" passes while "12.5 pF" fails. It also
    // accepts "nan", which is why the second test is there. The number may be read only after a
    // true result.
    return boost::conversion::try_lexical_convert(text, number) && !std::isnan(number);
}

} // namespace

// The module's name becomes the calculation's type and the part's name picks the mapping family,
// so both are needed before any stored value can be applied.
CustomLogicXO::CustomLogicXO(CustomLogicDelegate *delegate, ModuleConfig *config) :
    CustomLogic(delegate, config),
    m_oscillatorConfig(std::make_unique<OscillatorConfig>(fromLatin1Text(config->getModule()->getName()),
                                                          fromLatin1Text(config->getModule()->getPart()->getName())))
{
    applyStoredValues();
}

CustomLogicXO::~CustomLogicXO() = default;

bool CustomLogicXO::offersRevisionChoice() const { return m_oscillatorConfig->revisions().size() >= 2; }

// The calculation ends where building the panel and restoring the store would leave it; a stored
// text that its setting cannot take leaves the calculation's value as it is.
void CustomLogicXO::applyStoredValues()
{
    using namespace xo_settings;
    // An unknown revision must not reach setRevision(), which drops the current oscillator before
    // it searches. An equal one is skipped because it would just repeat the calculation.
    OscillatorConfig *calculation = m_oscillatorConfig.get();
    const std::string revision = storedText(m_moduleConfig, revisionId);
    if (offersRevisionChoice() && calculation->revisions().contains(fromLatin1Text(revision)) &&
        fromLatin1Text(revision) != calculation->revision())
        calculation->setRevision(fromLatin1Text(revision));

    // The stored number as its spin box would show it, or the value the panel starts with.
    auto value = [this](const NumberSetting &setting, double initial) {
        // Stays unset until toNumber() succeeds; the condition below reads it in that case alone
        // and otherwise falls back to the initial value.
        double number;
        const std::string text = storedText(m_moduleConfig, setting.id);
        return shownValue(setting, !text.empty() && toNumber(text, number) ? number : initial);
    };
    // The current values are copied before the loop. That is sound because each setter changes its
    // own field and leaves the other two alone.
    const struct
    {
        const NumberSetting &setting;
        double current;
        void (OscillatorConfig::*set)(double);
    } crystal[] = {
        {frequency, calculation->frequency(), &OscillatorConfig::setFrequency},
        {esr, calculation->esr(), &OscillatorConfig::setESR},
        {c0, calculation->c0(), &OscillatorConfig::setC0},
    };
    for (const auto &row : crystal) {
        double number;
        const std::string text = storedText(m_moduleConfig, row.setting.id);
        if (text.empty() || !toNumber(text, number))
            continue;
        // The comparison uses the value as shown, not as stored, so a text that comes out at the
        // current value causes no recalculation.
        const double shown = shownValue(row.setting, number);
        if (shown != row.current)
            (calculation->*row.set)(shown);
    }

    // The parasitic value applies per pin, so it is added to both capacitors. The calculation
    // holds these sums, while the store holds the capacitors without it.
    const double para = value(parasitic, initialParasitic);
    const double loadC1 = value(c1, calculation->c1() - loadCapacitorOffset) + para;
    const double loadC2 = value(c2, calculation->c2() - loadCapacitorOffset) + para;
    // C2 goes before C1, the order in which CustomLogicXOWidget::updateCL() sets them.
    if (loadC2 != calculation->c2())
        calculation->setC2(loadC2);
    if (loadC1 != calculation->c1())
        calculation->setC1(loadC1);
}

void CustomLogicXO::refuseUntakenValues() const
{
    using namespace xo_settings;
    // With fewer than two revisions there is no revision setting, so a revision text left in the
    // store is ignored here.
    if (offersRevisionChoice()) {
        const std::string revision = storedText(m_moduleConfig, revisionId);
        if (!revision.empty() && !m_oscillatorConfig->revisions().contains(fromLatin1Text(revision)))
            throw util::IllegalStateException("Did not find an enum value with id " +
                                              util::displayLatin1(revision) + " in enum " + revisionId);
    }
    // The order of this list decides which key the exception names when several texts are bad.
    for (const NumberSetting *setting : {&frequency, &esr, &c0, &parasitic, &c1, &c2}) {
        double number;
        const std::string text = storedText(m_moduleConfig, setting->id);
        if (!text.empty() && !toNumber(text, number))
            throw util::IllegalStateException("The stored value " + util::displayLatin1(text) + " of " +
                                              setting->id + " is not a number");
    }
}

// Walks the same keys as refuseUntakenValues(), but hands the result for each key to the check
// instead of stopping at the first bad one.
void CustomLogicXO::checkStoredValues(StoredSettingsCheck &check) const
{
    using namespace xo_settings;
    if (offersRevisionChoice())
        check.take(revisionId,
                   checkStoredChoice(fromLatin1Text(check.stored(revisionId)), m_oscillatorConfig->revisions()));
    for (const NumberSetting *setting : {&frequency, &esr, &c0, &parasitic, &c1, &c2})
        check.take(setting->id, checkStoredNumber(check.stored(setting->id)));
}

QWidget *CustomLogicXO::createWidget()
{
    // A panel asked for again replaces the settings of the one before; that one, if it is still
    // shown, no longer drives the calculation.
    if (!m_settings.empty()) {
        // Null once the earlier panel has been destroyed; then just its settings are left to
        // remove.
        if (m_panel) {
            m_panel->setEnabled(false);
            for (QObject *child : m_panel->findChildren<QObject *>())
                disconnect(child, nullptr, m_oscillatorConfig.get(), nullptr);
            // Stops the old panel's verdict from following a calculation that the new panel now
            // drives.
            disconnect(m_oscillatorConfig.get(), nullptr, m_panel, nullptr);
        }
        // Deleting the settings also clears the old panel's pointers to them, which makes its
        // updateCL() return early.
        for (CustomSetting *setting : m_settings)
            delete setting;
        // The new panel appends to this list, so the deleted pointers have to be gone first.
        m_settings.clear();
    }
    // The panel's constructor fills m_settings, so it must run before loadValues(). The unique_ptr
    // frees the panel if loading throws.
    auto widget = std::make_unique<CustomLogicXOWidget>(this, m_oscillatorConfig.get(), nullptr);
    loadValues();
    m_panel = widget.get();
    return widget.release();
}

CCode *CustomLogicXO::generateCode()
{
    // Comes before anything is allocated, so a refusal leaves no half-built code behind.
    refuseUntakenValues();
    CCode *base = CustomLogic::generateCode();
    auto *container = new CCodeContainer;
    container->add(base);
    container->add(new CHardCode(toLatin1Text(m_oscillatorConfig->code())));
    return container;
}

} // namespace chip_config
