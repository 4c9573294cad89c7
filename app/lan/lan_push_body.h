#pragma once

#include "lan_debt_payments.h"
#include "lan_protocol.h"
#include "local_server_service.h"
#include "repositories/base/base_transaksi_repository.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <optional>
#include <vector>

// A push of sales, held bills and payments as the master reads it from its
// body, before anything is stored.
namespace lan::master {

// One received entry as the master stores it.
struct Entry {
    SaleToSave sale;
    bool completed = true;
    int position = 0; // its place in the received array
};

// A push as read from its body, before anything is stored: the entries, or
// the answer that refuses it whole.
struct ReadPush {
    std::optional<LocalServerService::Reply> refusal;
    QString code;
    int received = 0; // entries of the array, skipped ones included
    std::vector<Entry> entries;
    // The held bills the client still holds, by their number on the master;
    // none when the push does not name them.
    std::optional<QSet<QString>> openBills;
    // Instalments and old-debt payments taken on the client.
    std::vector<DebtPayment> debtPayments;
    bool namesDebtPayments = false;
    // The key this device was given by the master (empty: none yet).
    QString deviceKey;
    // Codes it pushed under before, with their keys.
    QList<lan::EarlierCode> earlierCodes;
    // Customers typed on the client (name, phone), added here when new.
    QList<QPair<QString, QString>> customers;
};

// Reads and checks a push body. It touches no database (the checker knows
// its columns already), so it runs off the window's thread: a body of many
// thousand sales takes a while to parse.
ReadPush readPush(const QByteArray &body, lan::RowChecker checker);

} // namespace lan::master
