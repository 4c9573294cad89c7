#pragma once

#include <QMap>
#include <QString>

class BasePengaturanTokoRepository;

// This PC's preferences of the settings that price a cart
// (ShopWideSettings), kept as the shop holds them: on a shop server the
// server's values are written into them, so every reader of the PC sees
// the one value every PC sees.
namespace ShopWidePreferences {

// Brings this PC's preferences to the shop's values; on the local file
// nothing changes. Throws DbError (the server, or the preference store).
void refresh(BasePengaturanTokoRepository &repo);
// The same through the current registry; nothing without one.
void refresh();
// Stores the values for the shop before a page writes them on this PC.
// Throws DbError.
void store(const QMap<QString, QString> &values);

} // namespace ShopWidePreferences
