#pragma once

#include "raduvore/logic/framework/parameter.h"

#include <QObject>

class QGroupBox;
class QWidget;

namespace chip_config {

class ModuleConfig;
class ParameterWidget;

// Base of the newer-style module logics: declares text-valued Parameters in its constructor, fills
// an editor widget, reacts to notifying Parameters and writes the body of the module's setup
// function. Handed out only wrapped in a LogicAdaptor.
class CustomModuleLogic : public QObject, public ParameterHolder
{
    Q_OBJECT

public:
    explicit CustomModuleLogic(ModuleConfig *config);
    ~CustomModuleLogic() override;

    // Gives the empty widget its layout and editors.
    virtual void createWidget(QWidget *parent) = 0;
    // The setup function's body: lines indented by two blanks, each ended by a line feed.
    virtual QString generateCode() = 0;

    ModuleConfig *moduleConfig() const { return m_config; }

    // A new editor for p, recorded in p.
    ParameterWidget *createParameterWidget(Parameter *p);
    // Gives w (without layout) a vertical layout with an editor per entry up to the first null.
    QWidget *addParameterWidgets(QWidget *w, Parameter *const *list);
    QGroupBox *createGroupBox(const QString &title, Parameter *const *list);
    // Whether the module's signal of that name is switched on; IllegalArgumentException for an
    // unknown name.
    bool isSignalEnabled(const QString &signalName) const;

public Q_SLOTS:
    // A notifying Parameter changed, or its editor was just connected. Rules here enable, disable
    // or explain editors; they never change a value.
    virtual void parameterChanged(Parameter *p);

private:
    ModuleConfig *const m_config;
};

} // namespace chip_config
