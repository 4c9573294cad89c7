/*
 * Regroups a rupiah amount while it is edited and refuses edits that do not give one. validate()
 * compares the new text with m_last, the text accepted before, and outcome() uses the number of
 * inserted characters to choose between typed() for a key and pasted() for a longer insertion. An
 * accepted text is written back into the field and becomes the next m_last. A refusal with a
 * message goes out as a signal, which attach() connects to showRefusal().
 */
#include "currency_input_formatter.h"

#include "formats/rupiah.h"
#include "formats/typed_number.h"
#include "widgets/awesome_helper.h"
#include "widgets/number_fields.h"

#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace {

// QChar::isDigit() would also accept the digits of other scripts.
bool asciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The characters put in by an edit: what differs between the two texts after
// their common start and end.
qsizetype insertedLength(const QString &oldText, const QString &newText)
{
    // From "1.234" to "1.2345" the common start is 5 and the result 1; a plain deletion gives 0.
    // Replacing a whole selection with one key also gives 1 and counts as typing.
    qsizetype head = 0;
    const qsizetype shorter = std::min(oldText.size(), newText.size());
    while (head < shorter && oldText.at(head) == newText.at(head))
        ++head;
    qsizetype tail = 0;
    // The limit keeps a character from being counted at both ends: from "11" to "111" the start
    // takes 2, the tail nothing, and 1 remains.
    while (tail < shorter - head && oldText.at(oldText.size() - 1 - tail) == newText.at(newText.size() - 1 - tail))
        ++tail;
    return newText.size() - head - tail;
}

// A key typed (or deleted): the whole part is grouped anew, whatever dots it
// holds; a "," and the digits after it stay as typed.
std::optional<QString> typed(QString text, CurrencyInputFormatter::Input input)
{
    using Input = CurrencyInputFormatter::Input;
    QString sign;
    if (input == Input::DigitsOnly) {
        if (text.contains(QLatin1Char('-')) || text.contains(QLatin1Char('+')))
            return std::nullopt;
        text.removeIf([](QChar c) { return !asciiDigit(c) && c != QLatin1Char('.') && c != QLatin1Char(','); });
    } else if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) {
        sign = text.left(1);
        text.remove(0, 1);
    }
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    QString whole = comma < 0 ? text : text.left(comma);
    // Split at the first comma, so a second one lands in the fraction and fails the digit check
    // below.
    const QString fraction = comma < 0 ? QString() : text.mid(comma + 1);
    // Old dots are in the wrong place after an edit: "1.2345" becomes "12345" and is grouped again
    // as "12.345".
    whole.remove(QLatin1Char('.'));
    for (const QString &part : { whole, fraction }) {
        for (QChar c : part) {
            if (!asciiDigit(c))
                return std::nullopt;
        }
    }
    // An empty field is a valid state, but a sign alone is not, so a minus has to be put in front
    // of digits already there.
    if (whole.isEmpty() && comma < 0)
        return sign.isEmpty() ? std::optional<QString>(QString()) : std::nullopt;
    // A comma with nothing before it counts as 0, which lets the user start with the fraction.
    const std::optional<qint64> value = whole.isEmpty() ? qint64(0) : Rupiah::parseWhole(whole);
    if (!value)
        return std::nullopt;
    QString out = sign + Rupiah::group(*value);
    if (comma >= 0)
        out += QLatin1Char(',') + fraction;
    return out;
}

// A text pasted (or set): read by the rupiah rule and shown as its amount.
TypedNumber::Reading pasted(const QString &text, CurrencyInputFormatter::Input input)
{
    // Clearing by blank text is no error; outcome() turns it into an empty field instead of a
    // zero.
    if (text.trimmed().isEmpty())
        return { 0.0, QString() };
    return TypedNumber::rupiah(
        text, input == CurrencyInputFormatter::Input::Signed ? TypedNumber::Sign::Any : TypedNumber::Sign::NonNegative);
}

} // namespace

CurrencyInputFormatter::CurrencyInputFormatter(Input input, QObject *parent)
    : QValidator(parent)
    , m_input(input)
{
}

CurrencyInputFormatter *CurrencyInputFormatter::attach(QLineEdit *field, Input input)
{
    auto *formatter = new CurrencyInputFormatter(input, field);
    // Without this the first key in a field holding "5.000" would be compared with an empty text
    // and taken for a paste.
    formatter->m_last = field->text();
    field->setValidator(formatter);
    // Queued: the field is still inside its edit when the refusal comes.
    connect(formatter, &CurrencyInputFormatter::refused, formatter, &CurrencyInputFormatter::showRefusal,
        Qt::QueuedConnection);
    return formatter;
}

void CurrencyInputFormatter::setErrorLabel(QLabel *label)
{
    m_errorLabel = label;
}

void CurrencyInputFormatter::showRefusal(const QString &message)
{
    // The pointer turns null when the label is destroyed, and refusals then fall back to the
    // toast.
    if (m_errorLabel) {
        NumberFields::show(m_errorLabel, { std::nullopt, message });
        return;
    }
    if (auto *field = qobject_cast<QWidget *>(parent()))
        AwesomeHelper::warning(field, message);
}

CurrencyInputFormatter::Outcome CurrencyInputFormatter::outcome(
    const QString &oldText, const QString &newText, Input input)
{
    // A paste is judged by the whole resulting text, not just by the inserted part.
    if (insertedLength(oldText, newText) > 1) {
        const TypedNumber::Reading r = pasted(newText, input);
        if (!r.ok())
            return { std::nullopt, r.error };
        // The cast drops a fraction, so the field shows whole rupiah.
        return { newText.trimmed().isEmpty() ? QString() : Rupiah::group(qint64(*r.value)), QString() };
    }
    const std::optional<QString> text = typed(newText, input);
    // A typed sign gets the same message as a pasted negative amount, taken from the rule by
    // giving it "-1". The length test leaves deletions without a message.
    if (!text && input == Input::DigitsOnly && newText.size() > oldText.size()
        && (newText.contains(QLatin1Char('-')) || newText.contains(QLatin1Char('+'))))
        return { std::nullopt, TypedNumber::rupiah(QStringLiteral("-1")).error };
    return { text, QString() };
}

std::optional<QString> CurrencyInputFormatter::formatText(const QString &oldText, const QString &newText, Input input)
{
    return outcome(oldText, newText, input).text;
}

CurrencyInputFormatter::FieldValue CurrencyInputFormatter::formatEditUpdate(
    const FieldValue &oldValue, const FieldValue &newValue) const
{
    const std::optional<QString> text = formatText(oldValue.text, newValue.text, m_input);
    if (!text)
        return oldValue;
    return { *text, int(text->size()) };
}

QValidator::State CurrencyInputFormatter::validate(QString &input, int &pos) const
{
    const Outcome o = outcome(m_last, input, m_input);
    if (!o.text) {
        // validate() is const for QValidator; the refusal is news all the same.
        if (!o.refusal.isEmpty()) {
            // A refusal with a message after one inserted character can only be a typed sign,
            // since a paste has at least two.
            m_minusRefused = insertedLength(m_last, input) == 1;
            emit const_cast<CurrencyInputFormatter *>(this)->refused(o.refusal);
        }
        return Invalid;
    }
    if (o.text->isEmpty())
        m_minusRefused = false;
    // A changed amount makes an earlier refusal stale (a typed minus only
    // once the field is emptied).
    if (*o.text != m_last && !m_minusRefused && m_errorLabel && !m_errorLabel->isHidden())
        m_errorLabel->hide();
    input = *o.text;
    pos = int(input.size());
    // Updated on acceptance alone: after Invalid the field goes back to its old text, which m_last
    // still holds.
    m_last = input;
    return Acceptable;
}
