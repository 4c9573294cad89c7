#pragma once

class QAbstractSpinBox;

// A date or time box whose value changes only through its picker (the
// calendar): typed digits, arrow and page keys and the wheel are dropped, so
// keystrokes meant for another field (a phone number typed on after a field
// folded away, a scan) never move a due date unseen. Tab, Escape, Enter and
// the keys that open the calendar (F4, Alt+Down) pass.
namespace NoTypedKeys {

void on(QAbstractSpinBox *box);

} // namespace NoTypedKeys
