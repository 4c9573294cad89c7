#pragma once

class Database;

// Empties the shop's books: every transaction table, with products kept at
// stock 0, or with products and categories gone too. One transaction: a
// failing required step leaves every table as it was.
class DataClearing {
public:
    DataClearing() = delete;

    // Throws DbError when a required step fails (nothing is changed then).
    static void clear(Database &db, bool withProducts);
};
