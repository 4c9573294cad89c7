#pragma once

#include <QString>
#include <QValidator>
#include <optional>

class QLineEdit;

// Rupiah input: while the user types, the field keeps a whole number grouped
// by "." ("1234567" shows as "1.234.567", cursor at the end). A typed ","
// starts the fraction: it stays in the field with the digits after it, and
// the amount reads without them ("50.000,00" is 50.000), so the fraction is
// never appended to the whole number. A pasted text is read by the rupiah
// rule of every amount field (TypedNumber::rupiah) and shown as its whole
// amount; a paste the rule refuses is undone, and so is any edit that does not
// give a whole number.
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

    // Puts a fresh formatter on the field (owned by it) and returns it.
    static CurrencyInputFormatter *attach(QLineEdit *field, Input input = Input::Signed);

    // The value to keep after an edit turned oldValue into newValue.
    FieldValue formatEditUpdate(const FieldValue &oldValue, const FieldValue &newValue) const;

    // The formatted text of an edit from oldText to newText, or nothing when
    // the edit must be undone. More than one character put in at once is a
    // paste.
    static std::optional<QString> formatText(const QString &oldText, const QString &newText, Input input);

    State validate(QString &input, int &pos) const override;

    Input input() const { return m_input; }

private:
    Input m_input;
    // The field's text as last accepted: validate() is only given the new one.
    mutable QString m_last;
};
