#pragma once

#include <QString>

// The rules of the forms, one function per kind of entry, each giving the
// message of the first rule the text breaks or an empty text when it passes.
// Every page that sets a PIN or takes a name or a phone number uses these.
namespace form_rules {

inline constexpr int kNameMaxChars = 100;
inline constexpr int kUsernameMaxChars = 50;
inline constexpr int kUsernameMinChars = 3;
// A PIN set anywhere has at least this many digits.
inline constexpr int kPinMinDigits = 4;
// The sign-in PIN chosen at set-up has exactly this many.
inline constexpr int kSetupPinDigits = 4;

QString required();
QString tooLong(int maxChars);

// A full name: not blank, at most kNameMaxChars.
QString checkName(const QString &text);
// A user name as typed at set-up: not blank, at least kUsernameMinChars as
// typed (spaces count), at most kUsernameMaxChars.
QString checkNewUsername(const QString &text);
// A user name typed to find an account: the caller's own emptiness rule,
// then at most kUsernameMaxChars.
QString checkUsernameLength(const QString &text);
// The set-up sign-in PIN: not empty, exactly kSetupPinDigits.
QString checkSetupPin(const QString &pin);
// Any other PIN being set (master PIN, a new PIN after "Lupa PIN?"): not
// empty, at least kPinMinDigits.
QString checkNewPin(const QString &pin);
// A phone number as typed: empty passes (the caller's own rule decides), else
// digits with an optional leading "+" and spaces or dashes between groups.
// Letters would be stored and later never match a customer's number.
QString checkPhone(const QString &text);

} // namespace form_rules
