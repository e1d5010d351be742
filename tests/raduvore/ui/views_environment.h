#pragma once

// The set-up of the view tests: one QApplication, HOME and the working folder in a temporary folder,
// the view catalogue installed as the global Storage.

#include <QString>

namespace views_test {

// The temporary folder that is HOME and the working folder of the test program.
QString workFolder();

} // namespace views_test
