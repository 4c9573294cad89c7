#pragma once

#include <QSqlError>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <optional>

// Prepared writes on the client library's own handle of a server connection,
// kept by their text. The driver resets a prepared statement on the server
// before each run (one more round trip); this client needs no reset for a
// statement that returns no rows, so a write costs its execution alone.
class MysqlStatements {
public:
    MysqlStatements();
    ~MysqlStatements();
    MysqlStatements(const MysqlStatements &) = delete;
    MysqlStatements &operator=(const MysqlStatements &) = delete;

    struct Written {
        int rowsAffected = 0;
        QVariant lastInsertId; // as the driver gives it: quint64, or none
    };
    struct Outcome {
        bool ran = false; // false: left to the driver (not a plain write, a value it cannot bind)
        Written written;
        std::optional<QSqlError> error; // ran and failed, in the driver's terms
    };
    // `handle`: the driver's handle() of the open connection.
    Outcome write(const QVariant &handle, const QString &sql, const QVariantList &args);
    // Drops every kept statement: after the connection was closed or made anew.
    void forget();

private:
    struct Kept;
    std::unique_ptr<Kept> m;
};
