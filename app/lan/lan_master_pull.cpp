#include "local_server_service.h"

#include "database/database.h"
#include "database/db_error.h"
#include "database/db_helper.h"
#include "database/own_connection.h"
#include "database/sqlite_database.h"
#include "lan_debt_payments.h"
#include "lan_master_routes.h"
#include "lan_protocol.h"
#include "master_data_body.h"
#include "services/read_job.h"
#include <memory>

// The pull: the master data a device takes, and what became of the sales it
// pushed.
namespace lan::master {

namespace {

// What became of the sales a device pushed that its copy may still hold
// open: its held bills still held here, and its credit sales and rentals
// with their debt and rental state as the master has them now.
// A sale stored under another number than it was pushed with is named by
// the pushed one, which is the number the device knows it by.
RowTable pushedSalesOf(Database &db, const QString &device)
{
    const QString renumbered = renumberedKey(device, QString(), QString()).chopped(1);
    return db.queryTable(
        QStringLiteral(
            "SELECT COALESCE((SELECT substr(s.kunci, length(?) + 1, instr(s.kunci, '|') - length(?) - 1) "
            "FROM lan_sinkron s WHERE s.id_lokal = p.id AND s.kunci >= ? AND s.kunci < ? LIMIT 1), "
            "no_faktur) AS no_faktur, tanggal, total, bayar, is_hutang, status, status_sewa, waktu_kembali_aktual, "
            "denda_sewa FROM penjualan p WHERE kup_source = ? AND is_synced = 1 AND (status = 'pending' OR "
            "is_hutang = 1 OR COALESCE(is_transaksi_sewa, 0) = 1 OR EXISTS (SELECT 1 FROM "
            "pembayaran_hutang h WHERE h.id_penjualan = p.id)) ORDER BY id"),
        { renumbered, renumbered, renumbered, QString(renumbered.chopped(1) + u'0'), device });
}

} // namespace

} // namespace lan::master

void LocalServerService::masterData(lan::master::Answering &connection, const QString &device, lan::RowForm form)
{
    using namespace lan::master;
    QString path;
    try {
        // Through the shop's own handle: refused while a restore puts
        // another file in place of this one.
        path = DBHelper::database().path();
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("LAN sync: master data gagal dibaca: ") + errorText(e);
        connection.answer(error(500, kLoadFailed));
        return;
    }
    connection.startWork();
    // A read job: the application waits for it at quit, before Qt's SQL layer
    // goes. It answers only a connection still there (a peer that left
    // meanwhile gets nothing).
    Answering *target = &connection;
    ReadJob::start(
        target, [path]() -> std::unique_ptr<Database> { return SqliteDatabase::openReadOnly(path); },
        [target, device, form, afterRead = m_masterReadHook]() -> ReadJob::Apply {
            Database &db = *OwnConnection::ofThisThread();
            QByteArray body = lan::masterDataBody(db, afterRead, form);
            if (!device.isEmpty()) {
                body.chop(1);
                body += ",\"" + lan::kPushedSalesMember.toLatin1() + "\":[";
                qsizetype rows = 0;
                lan::appendRows(body, pushedSalesOf(db, device), rows);
                body += "]}";
            }
            return [target, body] { target->answer(json(200, body)); };
        },
        [target](const QString &why) {
            qWarning().noquote() << QStringLiteral("LAN sync: master data gagal dibaca: ") + why;
            target->answer(error(500, kLoadFailed));
        });
}
