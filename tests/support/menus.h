#pragma once

// The actions of a window's menus, found as a user finds them: by their text.

#include <QString>

class QAction;
class QMainWindow;

namespace zktest {

// The first action titled `text` (mnemonic "&" included) in the menus of the window's menu bar; null
// when there is none. Only the menus' own actions count: a sub-window's system menu is not searched.
QAction *menuAction(QMainWindow *window, const QString &text);

} // namespace zktest
