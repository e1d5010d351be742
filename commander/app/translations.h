#pragma once

class QCoreApplication;

namespace commander {

// Installs Qt's own translation and the commander's for the system locale, owned by `application`. A
// translation that does not load stays installed and changes nothing, silently.
void installTranslators(QCoreApplication *application);

} // namespace commander
