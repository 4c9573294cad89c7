#pragma once

#include "database/database.h"
#include "lan_push_body.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <vector>

class SqliteTransaksiRepository;

// How the master stores what a push brought: each sale or held bill once,
// the held bills the device let go, the customers it made.
namespace lan::master {

// Adds the client's customers the master does not have yet (by phone number).
int addClientCustomers(Database &db, const QList<QPair<QString, QString>> &customers);

// Of the products the push names, those the master does not know: read once a push.
QSet<qint64> unknownProducts(Database &db, const std::vector<Entry> &entries);

// Held bills of this client that it no longer holds (finished or cancelled
// there) leave the master too, so they cannot be sold there a second time.
// `stillOpen` names the client's held bills by their number on the master.
int closeReleasedBills(Database &db, const QString &code, const QSet<QString> &stillOpen);

// Stores one received sale unless it is there already; whether it stored it.
// The client's till sold it already: the master's stock goes past zero
// where it must, and `pastStock` names what did.
bool storeEntry(Database &db, SqliteTransaksiRepository &sales, Entry &entry, const QSet<qint64> &unknownProducts,
    QList<QPair<QString, double>> &pastStock);

} // namespace lan::master
