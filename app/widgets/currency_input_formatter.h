#pragma once

#include <QPointer>
#include <QString>
#include <QValidator>
#include <optional>

class QLabel;
class QLineEdit;

// Rupiah input: while the user types, the field keeps a whole number grouped
// by "." ("1234567" shows as "1.234.567", cursor at the end). A typed ","
// starts the fraction: it stays in the field with the digits after it, and
// the amount reads without them ("50.000,00" is 50.000), so the fraction is
// never appended to the whole number. A pasted text is read by the rupiah
// rule of every amount field (TypedNumber::rupiah) and shown as its whole
// amount; a paste the rule refuses is undone, and so is any edit that does not
// give a whole number. A refused paste says why: the rule's message shows
// under the field when it has a message line (setErrorLabel), else in a toast.
class CurrencyInputFormatter : public QValidator {
    Q_OBJECT

public:
    enum class Input {
        Signed, // a leading "-" or "+" is allowed
        DigitsOnly, // letters typed are dropped; a sign is refused
    };

    struct FieldValue {
        QString text;
        int cursor = 0;
        bool operator==(const FieldValue &) const = default;
    };

    explicit CurrencyInputFormatter(Input input = Input::Signed, QObject *parent = nullptr);

    // Puts a fresh formatter on the field (owned by it) and returns it. Its
    // refusals are shown on the field's screen.
    static CurrencyInputFormatter *attach(QLineEdit *field, Input input = Input::Signed);

    // The message line under the field (NumberFields::errorLabel) that shows
    // a refused paste; the next accepted change hides it again. Without one a
    // refusal is a toast.
    void setErrorLabel(QLabel *label);

    // The value to keep after an edit turned oldValue into newValue.
    FieldValue formatEditUpdate(const FieldValue &oldValue, const FieldValue &newValue) const;

    // The formatted text of an edit from oldText to newText, or nothing when
    // the edit must be undone. More than one character put in at once is a
    // paste.
    static std::optional<QString> formatText(const QString &oldText, const QString &newText, Input input);

    State validate(QString &input, int &pos) const override;

    Input input() const { return m_input; }

signals:
    // A paste the rupiah rule refused, with the rule's field message; the
    // field kept its old value.
    void refused(const QString &message);

private:
    struct Outcome {
        std::optional<QString> text; // nothing when the edit is undone
        QString refusal; // the rule's message for a refused paste
    };
    static Outcome outcome(const QString &oldText, const QString &newText, Input input);
    void showRefusal(const QString &message);

    Input m_input;
    QPointer<QLabel> m_errorLabel;
    // The field's text as last accepted: validate() is only given the new one.
    mutable QString m_last;
    // A minus typed into an amount that cannot be negative: its message stays
    // until the field is emptied, so "-7000" is never taken as 7.000 unseen.
    mutable bool m_minusRefused = false;
};
