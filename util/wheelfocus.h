#pragma once
// The mouse wheel scrolls; it changes a value control only after the user chose that control.
//
// Qt's combo boxes, spin boxes and sliders take the wheel whenever the pointer is over them, and the
// programs store each change at once: scrolling a list of such controls would change the user's work.
// Under this rule a value control gets the focus by a click or Tab, never by the wheel (Qt::StrongFocus),
// and it takes the wheel only while it has the focus that the user gave it: by a click on it, by Tab or
// Shift+Tab, or by its shortcut. Focus that arrived otherwise (a tab switch, a window opening or being
// activated, the program itself) arms no wheel; only focus that comes back to the chosen control from
// its own popup, or when its window is activated again with nothing else focused between, leaves it
// armed. A wheel turned over a control that is not armed goes to the widgets around it (the scroll area
// or list it is in) as if the control were not there, or nowhere.
//
// A wheel gesture is one run of notches with the pointer at rest, each within wheelRestMilliseconds of
// the one before. Only a gesture that begins over the armed control changes it; one that began by
// scrolling goes on scrolling when the scrolled content brings the armed control under the pointer.
// An armed control takes the wheel as Qt makes it: a combo box's step emits `activated` like a choice.

class QWidget;

namespace util {

// How long the wheel must rest before its next notch begins a new gesture.
constexpr int wheelRestMilliseconds = 1000;
// How far, in pixels on either axis, the pointer may drift between two notches of one gesture.
constexpr int wheelGestureDrift = 2;

// Whether `widget` is a value control under the rule: a combo box, a spin box (date and time edits too),
// a slider or dial of Qt's or of the plot library's. A scroll bar is not: it scrolls.
bool isWheelValueControl(const QWidget *widget);

// From now on every value control of the program takes the wheel only under the rule above and gets the
// focus by a click or Tab. Call once, after the application is made.
void wheelOnlyForFocusedControls();

} // namespace util
