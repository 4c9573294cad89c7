#pragma once

#include "database/database.h"

#include <QString>
#include <QUrl>

#include <optional>

// The WhatsApp message to a renter: the number to chat with, which of the
// three messages the contract gets, its text and the click-to-chat link.
namespace SewaReminder {

// The renter's number for the link: digits only, a leading "0" becomes "62",
// otherwise "62" in front unless it starts with it. Nothing for an empty
// phone or the till's placeholder "00000".
std::optional<QString> waNumber(const QVariant &noHp);

// Rented by the month or the night (a room or a boarding house).
bool isRoomRental(const Row &contract);

enum class Kind { BuktiPengembalian, PengingatKamar, InformasiKontrak };
Kind kindOf(const Row &contract);

// The shop's name for the message, "Toko Kami" when none was saved.
QString shopName();
QString message(const Row &contract, const QString &shop);

// https://wa.me/<number>?text=<message as a URI component>.
QUrl chatLink(const QString &number, const QString &message);

} // namespace SewaReminder
