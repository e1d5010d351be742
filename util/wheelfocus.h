#pragma once
// The mouse wheel scrolls; it changes a value control only while that control has the keyboard focus.
//
// Qt's combo boxes, spin boxes and sliders take the wheel whenever the pointer is over them, and the
// programs store each change at once: scrolling a list of such controls would change the user's work.
// Under this rule a value control gets the focus by a click or Tab, never by the wheel (Qt::StrongFocus),
// and a wheel turned over it while it has not the focus goes to the widgets around it (the scroll area or
// list it is in) as if the control were not there, or nowhere. A focused control takes the wheel as Qt
// makes it: a combo box's step emits `activated` like a choice.

class QWidget;

namespace util {

// Whether `widget` is a value control under the rule: a combo box, a spin box (date and time edits too),
// a slider or dial of Qt's or of the plot library's. A scroll bar is not: it scrolls.
bool isWheelValueControl(const QWidget *widget);

// From now on every value control of the program takes the wheel only while it has the keyboard focus and
// gets the focus by a click or Tab. Call once, after the application is made.
void wheelOnlyForFocusedControls();

} // namespace util
