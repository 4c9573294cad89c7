#pragma once

#include <QString>
#include <QValidator>
#include <optional>

class QLineEdit;

// Rupiah input: while the user types or pastes, the field keeps a whole number
// grouped by "." ("1234567" shows as "1.234.567", cursor at the end). An edit
// that does not give a whole number is undone. "," starts the fraction, which
// is dropped: pasting "12.345,00" shows "12.345".
class CurrencyInputFormatter : public QValidator {
    Q_OBJECT

public:
    enum class Input {
        Signed, // a leading "-" or "+" is allowed
        DigitsOnly, // every character other than a digit, "." or "," is removed first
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

    // The formatted text of an edit, or nothing when the edit must be undone.
    static std::optional<QString> formatText(const QString &newText, Input input);

    State validate(QString &input, int &pos) const override;

    Input input() const { return m_input; }

private:
    Input m_input;
};
