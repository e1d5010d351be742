#pragma once

// One process-wide set-up for the tests that need the window: the collector, the built-in
// catalogue installed as the global one, the application object and the one main window.

namespace chip_config {
class MainWindow;
class Storage;
} // namespace chip_config

namespace app_test {

chip_config::MainWindow &window();
chip_config::Storage *storage();

// Drops the window's project, file name and modified flag.
void resetWindow();

} // namespace app_test
