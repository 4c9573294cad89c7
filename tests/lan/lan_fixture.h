#pragma once

#include "database/database.h"
#include "database/database_source.h"
#include "database/sqlite_database.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>

namespace lan_test {

// The message of the DbError `call` throws; empty when it throws none.
QString failureOf(const std::function<void()> &call);

// One HTTP answer as a test sees it.
struct HttpAnswer {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    qint64 elapsedMs = 0;
};

using Headers = QList<QPair<QByteArray, QByteArray>>;

// One request over a fresh TCP connection from `from` (any 127/8 address) to
// the master on loopback, waiting on the event loop.
HttpAnswer rawRequest(quint16 port, const QByteArray &method, const QByteArray &path, const Headers &headers,
    const QByteArray &body = {}, const QHostAddress &from = QHostAddress::LocalHost, int waitMs = 20000);

// Bytes written as they are over a fresh connection; the answer read back.
HttpAnswer rawBytes(
    quint16 port, const QByteArray &request, const QHostAddress &from = QHostAddress::LocalHost, int waitMs = 20000);

// A POST of `body` to the push route with the token and a JSON content type.
// `waitMs`: how long the answer is waited for.
HttpAnswer push(quint16 port, const QString &pin, const QByteArray &body, int waitMs = 20000);

// A master on the shop's own file (DBHelper) and a client on a second file
// in the same HOME; the master listens on a free loopback port.
struct Shops {
    explicit Shops(const QString &homePath);
    ~Shops();

    Database &master();
    Database &client() { return *clientDb; }
    DatabaseSource clientSource();
    quint16 port() const;
    QString pin() const;

    // Master data: two active products (one stock-tracked), one archived
    // product, a category, customers, a worker, a salesman and cash types.
    void seedMaster();
    // Client rows that a pull must replace.
    void seedClientOwn();
    // A finished sale on the client of `product` (a master id) with its lines;
    // returns its id. `payments` adds a split payment of two parts.
    qint64 clientSale(const QString &noFaktur, qint64 product, double qty, double price, bool payments = false,
        const QString &status = QStringLiteral("completed"));

    qint64 count(Database &db, const QString &sql, const QVariantList &args = {});

    std::unique_ptr<SqliteDatabase> clientDb;
};

} // namespace lan_test
