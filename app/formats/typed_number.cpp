/*
 * Reads numbers typed by people or found in sheet cells, and writes some back as text. Each field
 * reader trims its text, takes blank as 0, and returns either a value or an Indonesian message to
 * show. wellGrouped() decides whether dots are thousands signs, Rupiah::parseWhole() converts
 * whole amounts, and decimal() converts fractions. The readers differ in what a dot means, so they
 * are not interchangeable: "1.000" is 1000 to quantity() but 1 to settingNumber().
 */
#include "typed_number.h"

#include "rupiah.h"

#include <algorithm>
#include <cmath>

namespace TypedNumber {

namespace {

bool asciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Digits grouped by "." in threes after the first group, or plain digits.
bool wellGrouped(QStringView whole)
{
    if (whole.isEmpty())
        return false;
    if (!whole.contains(QLatin1Char('.'))) {
        for (QChar c : whole) {
            if (!asciiDigit(c))
                return false;
        }
        return true;
    }
    qsizetype group = 0;
    bool first = true;
    for (QChar c : whole) {
        if (c == QLatin1Char('.')) {
            // The first group may have one to three digits and each later one exactly three, so
            // "12.345" passes while "1234.567" and ".500" fail.
            if (group == 0 || (first && group > 3) || (!first && group != 3))
                return false;
            first = false;
            group = 0;
        } else if (asciiDigit(c)) {
            ++group;
        } else {
            return false;
        }
    }
    // The last group has no dot after it to trigger the check above, so "1.50" is refused here.
    return group == 3;
}

QString rupiahMessage()
{
    return QStringLiteral("Masukkan nominal rupiah, misalnya 15.000");
}

} // namespace

// Peels off a minus, then "Rp" or "Rp.", then a minus again, so "-Rp 15.000" and "Rp -15.000" both
// give -15000. The rest must be well grouped digits with an optional comma fraction, which is
// checked and then dropped.
Reading rupiah(QStringView text, Sign sign, Fraction fractionRule)
{
    QStringView t = text.trimmed();
    if (t.isEmpty())
        return { 0.0, QString() };
    bool negative = false;
    if (t.startsWith(QLatin1Char('-'))) {
        negative = true;
        t = t.mid(1).trimmed();
    }
    if (t.startsWith(QLatin1String("rp"), Qt::CaseInsensitive)) {
        t = t.mid(2);
        if (t.startsWith(QLatin1Char('.')))
            t = t.mid(1);
        t = t.trimmed();
    }
    // Only one minus is taken. In "-Rp -5" the second stays in the text and wellGrouped() refuses
    // it.
    if (!negative && t.startsWith(QLatin1Char('-'))) {
        negative = true;
        t = t.mid(1).trimmed();
    }
    QStringView whole = t;
    const qsizetype comma = t.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        whole = t.left(comma);
        const QStringView fraction = t.mid(comma + 1);
        for (QChar c : fraction) {
            // Under ZerosOnly "15.000,00" is accepted and "15.000,50" refused, so no part of the
            // amount is lost unnoticed.
            if (!asciiDigit(c) || (fractionRule == Fraction::ZerosOnly && c != QLatin1Char('0')))
                return { std::nullopt, rupiahMessage() };
        }
    }
    if (!wellGrouped(whole))
        return { std::nullopt, rupiahMessage() };
    const std::optional<qint64> value = Rupiah::parseWhole(whole);
    // The text is already known to be digits and dots, so parseWhole() can only fail on 64-bit
    // overflow, and "too large" fits both cases. The limit itself is still accepted.
    if (!value || *value > 1'000'000'000'000LL)
        return { std::nullopt, QStringLiteral("Nominal terlalu besar") };
    // "-0" is let through, since it is no negative amount.
    if (negative && *value != 0 && sign == Sign::NonNegative)
        return { std::nullopt, QStringLiteral("Nominal tidak boleh negatif") };
    return { double(negative ? -*value : *value), QString() };
}

// Digits with at most one decimal sign, "." or ",": nothing otherwise.
static std::optional<double> decimal(QStringView t)
{
    qsizetype separators = 0;
    qsizetype digits = 0;
    QString normal;
    for (QChar c : t) {
        if (asciiDigit(c)) {
            ++digits;
            normal += c;
        } else if (c == QLatin1Char('.') || c == QLatin1Char(',')) {
            ++separators;
            normal += QLatin1Char('.');
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0 || separators > 1)
        return std::nullopt;
    bool ok = false;
    const double v = normal.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

Reading percent(QStringView text, double max)
{
    QStringView t = text.trimmed();
    // The sign goes before the blank test, so a lone "%" reads as 0 just like an empty field.
    if (t.endsWith(QLatin1Char('%')))
        t = t.chopped(1).trimmed();
    if (t.isEmpty())
        return { 0.0, QString() };
    if (t.startsWith(QLatin1Char('-')))
        return { std::nullopt, QStringLiteral("Persen tidak boleh negatif") };
    const std::optional<double> v = decimal(t);
    if (!v)
        return { std::nullopt, QStringLiteral("Masukkan persen 0 - ") + percentText(max) };
    if (*v > max)
        return { std::nullopt, QStringLiteral("Persen maksimal ") + percentText(max) + u'%' };
    return { *v, QString() };
}

Reading quantity(QStringView text)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return { 0.0, QString() };
    if (t.startsWith(QLatin1Char('-')))
        return { std::nullopt, QStringLiteral("Jumlah tidak boleh negatif") };
    std::optional<double> v;
    // A "." is read one way only: it groups thousands before three digits as
    // a shop writes them ("1.000", "12.500,5"); the decimal sign is ",". A
    // "." that cannot group ("1.50", "0.500", "1.5") is refused, never
    // guessed to be a decimal point.
    const qsizetype comma = t.indexOf(QLatin1Char(','));
    const QStringView whole = comma >= 0 ? t.left(comma) : t;
    if (whole.contains(QLatin1Char('.'))) {
        // A leading zero is refused even when the groups fit, because "0.500" passes wellGrouped()
        // and would otherwise become 500.
        if (whole.startsWith(QLatin1Char('0')) || !wellGrouped(whole))
            return { std::nullopt,
                QStringLiteral("Masukkan jumlah, misalnya 1 atau 1,5 (titik hanya pemisah ribuan, "
                               "desimal pakai koma)") };
        QString plain = whole.toString();
        plain.remove(QLatin1Char('.'));
        // "12.500,5" is rebuilt as "12500.5". A second comma stays in the tail and makes decimal()
        // refuse the text for having two separators.
        if (comma >= 0)
            plain += QLatin1Char('.') + t.mid(comma + 1).toString();
        v = decimal(plain);
    } else {
        v = decimal(t);
    }
    if (!v || *v > 1e12)
        return { std::nullopt, QStringLiteral("Masukkan jumlah, misalnya 1 atau 1,5") };
    return { *v, QString() };
}

// Here "." and "," are both decimal signs and there is no grouping, so "1.5" is accepted where
// quantity() refuses it.
Reading settingNumber(QStringView text)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return { 0.0, QString() };
    if (t.startsWith(QLatin1Char('-')))
        return { std::nullopt, QStringLiteral("Angka tidak boleh negatif") };
    const std::optional<double> v = decimal(t);
    if (!v || *v > 1e12)
        return { std::nullopt, QStringLiteral("Masukkan angka, misalnya 1 atau 1,5") };
    return { *v, QString() };
}

Reading count(QStringView text, qint64 max)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return { 0.0, QString() };
    if (t.startsWith(QLatin1Char('-')))
        return { std::nullopt, QStringLiteral("Jumlah tidak boleh negatif") };
    // Zero decimals ("25,00") still name a whole number.
    QStringView whole = t;
    if (const qsizetype comma = t.indexOf(QLatin1Char(',')); comma >= 0) {
        whole = t.left(comma);
        const QStringView fraction = t.mid(comma + 1);
        // Clearing the whole part sends the text to the refusal below, so "25," and "25,50" fail
        // while "25,00" gives 25.
        if (fraction.isEmpty()
            || !std::all_of(fraction.begin(), fraction.end(), [](QChar c) { return c == QLatin1Char('0'); }))
            whole = {};
    }
    if (!wellGrouped(whole))
        return { std::nullopt, QStringLiteral("Masukkan bilangan bulat, misalnya 10 atau 1.000") };
    const std::optional<qint64> value = Rupiah::parseWhole(whole);
    // A number too long for 64 bits is also above any max, so it gets the same message.
    if (!value || *value > max)
        return { std::nullopt, QStringLiteral("Maksimal ") + Rupiah::group(max) };
    return { double(*value), QString() };
}

// A dotted whole number such as "1.000" goes to count() and its default upper limit. Everything
// else, including "1,5" and "1.000,5", follows the rules of quantity().
Reading minimumQuantity(QStringView text)
{
    const QStringView t = text.trimmed();
    if (t.contains(QLatin1Char('.')) && wellGrouped(t))
        return count(t);
    return quantity(t);
}

// Sheet text may use either the Indonesian or the English style, so the meaning of "." and "," is
// worked out from their positions. Text that fits no clear pattern is returned as Ambiguous with 0
// instead of being guessed.
SheetNumber sheetNumber(QStringView text)
{
    using Kind = SheetNumber::Kind;
    QStringView t = text.trimmed();
    if (t.startsWith(QLatin1String("rp"), Qt::CaseInsensitive)) {
        t = t.mid(2);
        if (t.startsWith(QLatin1Char('.')))
            t = t.mid(1);
        t = t.trimmed();
    }
    // "15.000,-": a whole amount as a shop writes it on a price tag.
    const bool wholeMark = t.endsWith(QLatin1String(",-")) || t.endsWith(QLatin1String(".-"));
    if (wholeMark)
        t.chop(2);
    if (t.isEmpty())
        return {};
    qsizetype digits = 0;
    qsizetype lastSep = -1;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (asciiDigit(c)) {
            ++digits;
        } else if (c == QLatin1Char('.') || c == QLatin1Char(',')) {
            lastSep = i;
        } else {
            // A sign or text: a sign before digits is no plain amount either.
            return { (c == QLatin1Char('-') || c == QLatin1Char('+')) && i == 0 && t.size() > 1 ? Kind::Ambiguous
                                                                                                : Kind::NotANumber,
                0 };
        }
    }
    if (digits == 0)
        return {};
    if (lastSep < 0)
        return { Kind::Number, t.toDouble() };
    const QChar last = t[lastSep];
    // The last separator decides the reading: it is either the decimal sign or one more thousands
    // sign, and the other character can then only group thousands.
    const QChar other = last == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.');
    const QStringView head = t.left(lastSep);
    const QStringView tail = t.mid(lastSep + 1);
    const bool mixed = head.contains(other);
    const qsizetype sameInHead = head.count(last);
    // wellGrouped() knows only dots, so the separator is changed to one first. This lets
    // "1,234,567" be checked by the same rule.
    auto grouped = [](QStringView whole, QChar sep) {
        QString dotted = whole.toString();
        dotted.replace(sep, QLatin1Char('.'));
        return wellGrouped(dotted);
    };
    auto number = [](QStringView whole, QChar sep, QStringView fraction) {
        QString plain = whole.toString();
        plain.remove(sep);
        if (!fraction.isEmpty())
            plain += QLatin1Char('.') + fraction.toString();
        return plain.toDouble();
    };
    // "1.234,56" and "1,234.56" both give 1234.56. A tail of three digits, as in "1.234,567", is
    // Ambiguous.
    if (mixed) {
        // The last sign is the decimal one, used once, after grouped thousands.
        if (sameInHead > 0 || tail.isEmpty() || tail.size() > 2 || !grouped(head, other))
            return { Kind::Ambiguous, 0 };
        return { Kind::Number, number(head, other, tail) };
    }
    if (sameInHead > 0) {
        // One sign used several times: thousands only.
        if (!grouped(t, last))
            return { Kind::Ambiguous, 0 };
        return { Kind::Number, number(t, last, {}) };
    }
    // A single separator before exactly three digits is taken as thousands, so "15.000" and
    // "15,000" both give 15000. With a longer head, as in "1234.567", it falls through to
    // Ambiguous.
    if (tail.size() == 3 && !head.isEmpty() && head.size() <= 3)
        return { Kind::Number, number(t, last, {}) };
    // One or two digits after a single separator are decimals: "12,5" gives 12.5.
    if ((tail.size() == 1 || tail.size() == 2) && !head.isEmpty())
        return { Kind::Number, number(head, last, tail) };
    return { Kind::Ambiguous, 0 };
}

// Keeps the point as decimal sign, unlike quantityText(), and at most four decimals: 12.5 gives
// "12.5" and 10 gives "10". percent() can read both back.
QString percentText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    QString s = QString::number(value, 'f', 4);
    while (s.contains(QLatin1Char('.')) && (s.endsWith(QLatin1Char('0')) || s.endsWith(QLatin1Char('.'))))
        s.chop(1);
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

QString quantityText(double value)
{
    return Rupiah::quantity(value);
}

} // namespace TypedNumber

QString TypedNumber::pointDecimalText(double value)
{
    // Whole values get ".0", so 15 gives "15.0". The 1e15 bound keeps the cast to qint64 in range
    // and exact.
    if (value == std::floor(value) && std::abs(value) < 1e15)
        return QString::number(qint64(value)) + QStringLiteral(".0");
    // Fifteen significant digits hide binary noise, so 0.1 + 0.2 comes out as "0.3".
    QString text = QString::number(value, 'g', 15);
    const qsizetype point = text.indexOf(u'.');
    // With exactly three decimals a point would look like a thousands sign: quantity() reads
    // "1.125" as 1125 but "1,125" as 1.125. An exponent form is left alone.
    if (point >= 0 && text.size() - point - 1 == 3 && !text.contains(u'e'))
        text[point] = u',';
    return text;
}
