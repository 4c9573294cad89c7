#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// A yes-or-no question: "Batal" answers false, the red "Lanjutkan" true; the
// Escape key or closing the window also answers false. `answered` comes once.
class ConfirmDialog : public QDialog {
    Q_OBJECT

public:
    ConfirmDialog(const QString &title, const QString &message, QWidget *parent = nullptr);

    // The red button's text where the question names its action ("Hapus",
    // "Logout"); "Lanjutkan" otherwise.
    void setContinueText(const QString &text);

signals:
    void answered(bool confirmed);

private:
    QLabel *m_title = nullptr;
    QLabel *m_message = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_continue = nullptr;
};
