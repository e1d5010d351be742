#pragma once

// The set-up of the view tests: one QApplication, HOME and the working folder in a temporary folder,
// the view catalogue installed as the global Storage.
