#pragma once

#include <QString>

class Database;

// Empties the shop's books: every transaction table, with products kept at
// stock 0, or with products and categories gone too. One transaction: a
// failing required step leaves every table as it was.
class DataClearing {
public:
    DataClearing() = delete;

    static inline const QString kRefusal
        = QStringLiteral("Akses ditolak! Hanya admin yang bisa mengosongkan data toko.");

    // Administrators and owners alone may empty the shop.
    static bool permitted();
    // Throws DbError with kRefusal for anyone else, and when a required step
    // fails (nothing is changed then).
    static void clear(Database &db, bool withProducts);
};
