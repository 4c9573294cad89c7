#include "currency_input_formatter.h"

#include "formats/rupiah.h"

#include <QLineEdit>

CurrencyInputFormatter::CurrencyInputFormatter(Input input, QObject *parent)
    : QValidator(parent)
    , m_input(input)
{
}

CurrencyInputFormatter *CurrencyInputFormatter::attach(QLineEdit *field, Input input)
{
    auto *formatter = new CurrencyInputFormatter(input, field);
    field->setValidator(formatter);
    return formatter;
}

std::optional<QString> CurrencyInputFormatter::formatText(const QString &newText, Input input)
{
    QString text = newText;
    if (input == Input::DigitsOnly) {
        // Keep the separators so a pasted "12.345,00" still loses its fraction
        // rather than turning into 1.234.500.
        text.removeIf([](QChar c) {
            return (c < QLatin1Char('0') || c > QLatin1Char('9')) && c != QLatin1Char('.') && c != QLatin1Char(',');
        });
    }

    QString bare = text;
    bare.remove(QLatin1Char('.')).remove(QLatin1Char(','));
    if (bare.trimmed().isEmpty())
        return QString();

    const std::optional<qint64> value = Rupiah::parseWhole(text);
    if (!value)
        return std::nullopt;
    return Rupiah::group(*value);
}

CurrencyInputFormatter::FieldValue CurrencyInputFormatter::formatEditUpdate(
    const FieldValue &oldValue, const FieldValue &newValue) const
{
    const std::optional<QString> text = formatText(newValue.text, m_input);
    if (!text)
        return oldValue;
    return { *text, int(text->size()) };
}

QValidator::State CurrencyInputFormatter::validate(QString &input, int &pos) const
{
    const std::optional<QString> text = formatText(input, m_input);
    if (!text)
        return Invalid;
    input = *text;
    pos = int(input.size());
    return Acceptable;
}
