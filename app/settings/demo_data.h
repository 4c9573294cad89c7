#pragma once

#include <QString>

class Database;

// A small recognisable set of demo rows (categories, products, customers and
// cash sales whose names hold "Simulasi") for trying the till, and their
// removal. Each row made is recorded in the preference store with its name,
// so the removal deletes exactly those rows and never a real row that
// happens to carry the word.
class DemoData {
public:
    DemoData() = delete;

    static inline const QString kRecordKey = QStringLiteral("demo_data_rows");
    static inline const QString kRefusal
        = QStringLiteral("Akses ditolak! Hanya admin yang bisa mengelola data simulasi.");

    // Administrators and owners alone may add or remove demo rows; both
    // operations throw DbError with kRefusal for anyone else, before a row
    // is touched.
    static bool permitted();
    // Throws DbError when a product cannot be inserted; rows made before stay
    // (and stay recorded). Per-row failures of categories, customers and sales
    // are logged and skipped.
    static void generate(Database &db);
    // Deletes the recorded rows that still carry their demo name, the lines
    // and payments of the recorded sales, and forgets them. Throws DbError.
    static void remove(Database &db);
    // Whether any demo row is recorded.
    static bool hasRecorded();
};
