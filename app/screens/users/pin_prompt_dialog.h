#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Asks for one PIN: a title, a line of text, a hidden digits-only field and
// "Batal" / an action button. The answer comes by submitted(); the caller
// closes the dialog or shows a message in it.
class PinPromptDialog : public QDialog {
    Q_OBJECT

public:
    PinPromptDialog(const QString &objectName, const QString &title, const QString &text, const QString &fieldLabel,
        const QString &actionText, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    void showError(const QString &message);
    QString errorText() const;

signals:
    void submitted(const QString &pin);

private:
    QLineEdit *m_field = nullptr;
    QLabel *m_error = nullptr;
};
