#pragma once

// The set-up of the in-process main-window tests: one QApplication, HOME and the working folder in a
// temporary folder (zktest::temporaryHome()), a catalogue installed as the global one and the one main window. Each
// test program picks its catalogue with WINDOW_CATALOGUE (0: the view catalogue with the two numbered parts, 1: its
// first part alone, 2: the built-in catalogue).

#include <QString>

namespace chip_config {
class MainWindow;
} // namespace chip_config

namespace window_test {

chip_config::MainWindow &window();
// Null once destroyWindow ran.
chip_config::MainWindow *windowOrNull();
void destroyWindow();

// Drops the project without asking: no project, no file name, not modified, the home folder as last
// directory; the dialogs are gone.
void resetWindow();

} // namespace window_test
