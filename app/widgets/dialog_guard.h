#pragma once

#include <QObject>

class QDialog;

// Every dialog of the program, as it is shown. In a form (a dialog with a
// field to type into) Enter never picks a cancelling button ("Batal",
// "Tutup", ...): a push button in a dialog is auto-default, and the first one
// made became the button Enter presses, so Enter in a field discarded what
// was typed. Enter now goes to the form's other button (its save) or does
// nothing. A dialog without a title of its own takes its heading as the
// window title instead of the application's name. One instance, installed on
// the application, serves every screen.
class DialogGuard : public QObject {
    Q_OBJECT

public:
    // Installs the guard once on the running application.
    static void install();

    // What the guard does to a dialog when it is shown.
    static void apply(QDialog *dialog);

    // True for the texts of buttons that close a dialog without keeping anything.
    static bool cancels(const QString &buttonText);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
