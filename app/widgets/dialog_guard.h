#pragma once

#include <QObject>

class QDialog;
class QPushButton;

// Every dialog of the program, as it is shown. Enter presses one button, the
// dialog's main action (`primaryOf`), and no other button is default or
// auto-default: a push button in a dialog is auto-default by itself, and the
// first one made (a quick amount, "Batal") became the button Enter pressed.
// In a form (a dialog with a field to type into) Enter never picks a
// cancelling button ("Batal", "Tutup", ...). A dialog without a title of its
// own takes its heading as the window title instead of the application's
// name. One instance, installed on the application, serves every screen.
class DialogGuard : public QObject {
    Q_OBJECT

public:
    // Installs the guard once on the running application.
    static void install();

    // What the guard does to a dialog when it is shown.
    static void apply(QDialog *dialog);

    // The button Enter presses: the one the dialog's code chose
    // (DialogKeys::setPrimary, or a default it set), a button box's accepting
    // button, else the one button that keeps something; in a question
    // without a field its cancelling answer. Null when none can be told.
    static QPushButton *primaryOf(QDialog *dialog);

    // True for the texts of buttons that close a dialog without keeping anything.
    static bool cancels(const QString &buttonText);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
