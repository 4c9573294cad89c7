/*
 * Checks form entries and returns the Indonesian message to show, or an empty text when the entry
 * passes. Blank tests come first, so an empty field reads "Wajib diisi" rather than a length
 * message.
 */
#include "form_rules.h"

namespace form_rules {

QString required()
{
    return QStringLiteral("Wajib diisi");
}

QString tooLong(int maxChars)
{
    return QStringLiteral("Maksimal %1 karakter").arg(maxChars);
}

QString checkName(const QString &text)
{
    if (text.trimmed().isEmpty())
        return required();
    return text.trimmed().size() > kNameMaxChars ? tooLong(kNameMaxChars) : QString();
}

QString checkNewUsername(const QString &text)
{
    if (text.trimmed().isEmpty())
        return required();
    // Counts the untrimmed text, unlike the upper limit: "ab " has three characters and passes.
    if (text.size() < kUsernameMinChars)
        return QStringLiteral("Minimal %1 karakter").arg(kUsernameMinChars);
    return checkUsernameLength(text);
}

QString checkUsernameLength(const QString &text)
{
    return text.trimmed().size() > kUsernameMaxChars ? tooLong(kUsernameMaxChars) : QString();
}

QString checkSetupPin(const QString &pin)
{
    if (pin.isEmpty())
        return required();
    return pin.size() != kSetupPinDigits ? QStringLiteral("PIN harus %1 digit").arg(kSetupPinDigits) : QString();
}

QString checkNewPin(const QString &pin)
{
    if (pin.isEmpty())
        return required();
    return pin.trimmed().size() < kPinMinDigits ? QStringLiteral("Minimal %1 digit").arg(kPinMinDigits) : QString();
}

QString checkPhone(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    bool digit = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        // isDigit() also accepts digits of other scripts, so the second test keeps to ASCII 0-9.
        if (c.isDigit() && c.unicode() < 128)
            digit = true;
        else if (!(c == u'+' && i == 0) && c != u' ' && c != u'-')
            return QStringLiteral("No. HP hanya boleh berisi angka");
    }
    // Catches text made of separators alone. "+62 812-345" passes, "+-" ends here, and "62+8"
    // already failed at its "+".
    return digit ? QString() : QStringLiteral("No. HP hanya boleh berisi angka");
}

} // namespace form_rules
