#pragma once

namespace chip_config {

// What the platform check before the application object decided.
enum class DisplayChoice {
    Display,   // a display or a platform of the user's choice
    Offscreen, // none, and a batch run asked for: Qt's offscreen platform is chosen
    Missing    // none, and the run needs a window
};

// With neither QT_QPA_PLATFORM, a "-platform" argument nor a display, a batch run ("--generateCode") gets
// the offscreen platform; any other run has nothing to show its window on.
DisplayChoice chooseDisplay(int argc, char **argv);

// The running application draws nowhere a person can see (offscreen or minimal platform).
bool isHeadless();

} // namespace chip_config
