#pragma once

#include "repositories/base/sql_transaksi_repository.h"

#include <QByteArray>
#include <QStringList>
#include <memory>

// Small builders shared by the sales suites: products, sale maps in the shape
// the checkout gives them, and a digest of tables to prove "nothing changed".
namespace sales {

// The repository of the engine's name over this handle; the SQLite one stamps
// the fixed device code "C-0042".
std::unique_ptr<SqlTransaksiRepository> repoFor(const QString &engine, Database &db);

// The default cash type "Kas" plus "QRIS", the same on both engines.
void seedCashTypes(Database &db);
qint64 addProduct(
    Database &db, const QString &nama, double stock, bool useStock, double hargaModal = 1000, double hargaJual = 2000);
void addSerial(Database &db, qint64 idProduk, const QString &imei);
qint64 addUser(Database &db, const QString &username = QStringLiteral("kasir"));
double stockOf(Database &db, qint64 idProduk);
qint64 count(Database &db, const QString &table, const QString &where = {}, const QVariantList &args = {});

Row saleHeader(const QString &noFaktur, double total, double bayar, const QString &jenisKas = QStringLiteral("Kas"));
Row saleLine(qint64 idProduk, const QString &nama, double jumlah, double harga, const QVariant &serials = {});

// Every row of these tables, in key order, hashed.
QByteArray digest(Database &db, const QStringList &tables = {});
const QStringList &moneyTables();

} // namespace sales
