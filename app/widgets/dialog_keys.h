#pragma once

#include <functional>

class QDialog;
class QPushButton;
class QWidget;

// Enter in a dialog runs what the dialog is for. Qt's dialogs press the
// focused push button, or else the first one in the tab chain (a "−" beside
// a quantity, a "Batal"): after setPrimary only `primary` is pressed by
// Enter, wherever the focus is. Buttons added later are covered when the
// dialog is shown again, or by calling setPrimary once more.
namespace DialogKeys {

void setPrimary(QDialog *dialog, QPushButton *primary);

// The button setPrimary named for `dialog`, or null.
QPushButton *declaredPrimary(const QDialog *dialog);

// Enter in `field` runs `action` (the form's own step: add the entry, look
// the invoice up) and goes no further, so no button of the dialog is pressed.
void onEnter(QWidget *field, std::function<void()> action);

} // namespace DialogKeys
