#pragma once

#include "database/database.h"

#include <QDate>
#include <QString>
#include <QVariant>

// Known returns, purchases, stock conversions, staff sales and rental
// contracts on one day, with rows just outside the period and held bills
// that no report may count. Works on either engine's handle.
namespace zt_trade {

QString at(const QDate &d, int h, int m = 0, int s = 0);

struct Ids {
    qint64 kamera = 0;
    qint64 tenda = 0;
    qint64 karton = 0;
    qint64 pack = 0;
    qint64 ani = 0; // active worker
    qint64 budi = 0; // inactive worker
    qint64 sari = 0; // salesman
    qint64 sewaAktif = 0; // the active contract
    qint64 sewaSelesai = 0;
};

qint64 product(Database &db, const QString &nama, bool sewa = false);
void retur(Database &db, const QString &jenis, const QString &no, const QString &when, double total,
    const QVariant &asal = {}, const QVariant &keterangan = {});
qint64 pembelian(Database &db, const QString &faktur, const QString &tanggal, const QString &createdAt,
    const QVariant &supplier, const QVariant &total);
void pembelianLine(Database &db, qint64 pembelian, qint64 produk, double subtotal);
void konversiMovement(Database &db, qint64 produk, const QString &jenis, double qty, double modal, const QString &no,
    const QString &when, const QString &referensi = QStringLiteral("Konversi Stok"));

// Returns: JUAL RJ-1 50.000 and RJ-2 25.000 (the last second of the day);
// BELI RB-1..3 of 10.000, 25.000 and 40.000; one of each kind the day before
// and RJ-3 at midnight after the day.
void seedReturns(Database &db, const QDate &day);
// Purchases recorded on the day: P-1 150.000 (CV Maju), P-2 without a total
// (its lines: 25.000) from an empty supplier name at 23:00, P-3 40.000
// dated days before, no supplier; P-4 dated on the day but recorded the day
// before.
void seedPurchases(Database &db, const QDate &day, const Ids &ids);
// KS/1: a carton out (2 x 120.000) and 1.500 packs in (160 each); a
// conversion the day before and an adjustment on the day.
void seedConversions(Database &db, const QDate &day, const Ids &ids);
// Workers Ani and Budi (inactive), salesman Sari; INV-1 and INV-2 completed,
// HOLD-3 held. Worker rows: INV-2 (a removed worker 300, Ani 1000.4, Budi
// 2000) and INV-1 (Ani 1000.4); salesman rows: INV-2 and INV-1, 1000.4 / 10.4 each.
void seedStaff(Database &db, const QDate &day, Ids &ids);
// Contracts: SW-1 active (2 cameras x 3 days, 300.000, 100.000 paid), SW-2
// returned (a camera for 2 weeks 100.000, 1.5 tents 50.000, a fine line
// 20.000; fine 20.000, paid in full), EXT-1 an extension without rental
// lines (40.000); a held rental and one of forty days before.
void seedRentals(Database &db, const QDate &day, Ids &ids);
// Everything above.
Ids seedAll(Database &db, const QDate &day);

} // namespace zt_trade
