#pragma once

class QLineEdit;
class QWidget;

// Where the next scan goes. A barcode scanner types into whatever has the
// focus; after a dialog or sheet over a screen closes (a sale paid, a bill
// held, a question answered) Qt gives the focus back to the button that
// opened it, so the next customer's code would go nowhere. attach makes the
// screen's code field take the focus again whenever a dialog of its window
// closes and no other dialog is left open over it; back does it at once.
// For a double-click's time after such a dialog closed, presses on the
// screen's window are dropped: the second press of "Pending" pressed twice
// never lands on the product tile that was under the sheet. A character
// typed while a list or button of the screen holds the focus goes to the code
// field.
namespace ScanHome {

void attach(QWidget *screen, QLineEdit *codeField);
void back(QWidget *screen);

} // namespace ScanHome
