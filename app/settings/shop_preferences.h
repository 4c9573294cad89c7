#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// The preferences that make the shop rather than this computer: the store
// profile, its money settings (tax, service charge, commission), the receipt
// footer, logo and design, and the feature switches. A backup file carries
// them in a table of its own, so a restore on a new computer brings the shop
// back whole. Printer addresses, the database engine, sign-in state and the
// secret store stay with the computer and are never carried.
class ShopPreferences {
public:
    ShopPreferences() = delete;

    // The table a backup copy holds them in. It is written into the copy only,
    // never into the live file, and taken out again before a restored file
    // is put in place.
    static inline const QString kTable = QStringLiteral("zorvo_preferensi_toko");

    static QStringList keys();

    struct Entry {
        QString key;
        QVariant value;
        QByteArray file; // the logo's bytes, for `toko_logo`
    };
    using Entries = QList<Entry>;

    // The keys of keys() that are set now, with the logo file's bytes.
    // Throws DbError when the preference store cannot be read.
    static Entries current();

    // Writes `entries` as the table into the SQLite file at `path` (a copy,
    // not open elsewhere). Throws DbError.
    static void writeInto(const QString &path, const Entries &entries);

    // The entries of the table in the SQLite file at `path`, or nullopt when
    // the file has no such table (a backup made before it existed). With
    // `drop` the table is removed from the file afterwards. Throws DbError.
    static std::optional<Entries> takeFrom(const QString &path, bool drop);

    // The largest logo a backup may carry: the store profile keeps a small
    // receipt logo, so anything near this is no logo of this program.
    static constexpr qsizetype kMaxLogoBytes = 2 * 1024 * 1024;

    // Makes the preference store hold exactly `entries` for keys(): a key
    // missing from them is removed, as it was absent in the shop. A file is
    // outside input, so each value must pass the rule of its settings page
    // (a percent 0 to 100, a known mode, a finite amount); one that does not
    // keeps the shop's current value. The logo comes only from its own bytes,
    // decoded as an image no larger than kMaxLogoBytes, written where the
    // store profile page keeps it; a path named by the file is never taken.
    // Answers what was left as it was, by the name its page shows. Throws
    // DbError when the store or the logo file cannot be written.
    static QStringList apply(const Entries &entries);
};
