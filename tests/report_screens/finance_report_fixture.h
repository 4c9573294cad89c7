#pragma once

#include "database/database.h"
#include "repositories/base/base_konsinyasi_repository.h"
#include "repositories/base/base_laporan_repository.h"

#include <QDate>
#include <memory>

// A shop of two days with credit sales, a held bill, consignment goods (one
// line settled with its supplier, two not), a service without stock, a line
// sold below cost, sales at the edges of the period and expenses. Every
// report of the finance pages has known figures over it (see the tests).
namespace zt_finance {

inline const QDate kDay1(2026, 3, 14);
inline const QDate kDay2(2026, 3, 15);

struct Shop {
    qint64 pemasok = 0;
    qint64 kopi = 0; // stock-tracked, cost 20000
    qint64 jasa = 0; // no stock tracking
    qint64 titip = 0; // consignment of "Bu Tini", cost 15000
    qint64 titipTanpa = 0; // consignment without a supplier, cost 16000
};

struct SaleSpec {
    QString faktur;
    QDate day;
    int hour = 0;
    int minute = 0;
    double total = 0;
    double bayar = 0;
    QString status = QStringLiteral("completed");
    QVariant nama;
    QVariant noHp;
    bool hutang = false;
};

struct LineSpec {
    qint64 produk = 0;
    QString nama;
    double jumlah = 1;
    double harga = 0;
    double subtotal = 0;
    double modal = 0;
    int konsinyasi = 0;
    QVariant setor; // status_setor_konsinyasi; null when not given
};

SaleSpec saleOf(const QString &faktur, const QDate &day, int hour, int minute, double total, double bayar,
    const QVariant &nama = {}, const QVariant &noHp = {}, bool hutang = false,
    const QString &status = QStringLiteral("completed"));
LineSpec lineOf(qint64 produk, const QString &nama, double jumlah, double harga, double subtotal, double modal,
    int konsinyasi = 0, const QVariant &setor = {});

QString at(const QDate &d, int h, int m = 0);
Shop addProducts(Database &db);
qint64 addSale(Database &db, const SaleSpec &sale, const QList<LineSpec> &lines = {});
void addExpense(
    Database &db, const QString &tanggal, const QString &kategori, const QVariant &deskripsi, qint64 nominal);
// A stock-out movement of a sale (the profit report never counts these).
void addStockOut(Database &db, qint64 produk, qint64 sale, double qty);

// The whole shop of the two days (plus a sale and an expense on the next day).
Shop seed(Database &db);

std::unique_ptr<BaseLaporanRepository> laporanFor(Database &db);
std::unique_ptr<BaseKonsinyasiRepository> konsinyasiFor(Database &db);

} // namespace zt_finance
