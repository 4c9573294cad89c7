#pragma once

#include <QDialog>
#include <functional>

// The terms shown every time before the multi-device pages: "Batal" or
// "SAYA MENGERTI & SETUJU". A click beside it does not close it.
class MultiZorvoDisclaimerDialog : public QDialog {
    Q_OBJECT
public:
    explicit MultiZorvoDisclaimerDialog(QWidget *parent = nullptr);

    // Opens it over `context` and calls `onAnswer` once, true for agreement.
    static MultiZorvoDisclaimerDialog *ask(QWidget *context, std::function<void(bool)> onAnswer);
};
