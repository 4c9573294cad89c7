#pragma once

#include "database/database.h"
#include "repositories/dao/period_bounds.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>
#include <utility>

// One movement of money: what one stored row put into (`masuk`) or took out
// of (`keluar`) one cash type, and when.
struct CashMovement {
    QString source; // the stored table: penjualan, pembayaran_hutang, biaya, ...
    qint64 rowId = 0;
    QString tipe; // "Penjualan", "Kembalian", "Bayar Hutang", "Biaya", ...
    QVariant referensi;
    QString tanggal;
    QString jenisKas;
    double masuk = 0;
    double keluar = 0;
    QVariant keterangan;
    // A row listed beside the money that moves nothing (a return of another
    // kind, a purchase return that lowered a debt instead).
    bool counts = true;
    // Whether `jenisKas` is the shop's physical cash (`CashType::Drawer`):
    // the books post it to the cash account, every other type to the bank.
    bool drawer = false;

    double net() const { return counts ? masuk - keluar : 0.0; }
};

// Which stored rows to read.
struct CashFilter {
    // A cash shift: the rows stamped with it, and the rows stamped with no
    // shift whose time lies in [start, end] and that its own user wrote (or
    // that name no user: rows of older versions keep counting by their time).
    // What another device of the LAN took (`ShiftStamp::kOtherDevice`) is in
    // no shift of this file.
    static CashFilter shift(qint64 id, qint64 userId, const QString &start, const QString &end);
    // The rows dated inside a period, whoever and whichever shift took them.
    static CashFilter period(const PeriodBounds &bounds);
    // The rows of one stored table (`source` as in CashMovement) among a list
    // of ids read as integers ("12,13,20"), whenever and whoever stored them.
    static CashFilter rows(const QString &source, const QString &idList);

    bool takes(const char *table) const { return !source || *source == QLatin1String(table); }

    std::optional<qint64> sessionId;
    std::optional<qint64> userId;
    QString start, end;
    std::optional<PeriodBounds> bounds;
    std::optional<QString> source;
    QString ids;
};

// The one account of the shop's money per cash type. The shift close and its
// movement list, the dashboard, the turnover per cash type and the books'
// cash lines read it; a new kind of payment is taught here once.
//
// The rules: a sale paid to one cash type puts in what it took at the till
// (its bayar up to the total, less the payments made on it later, which count
// when they were taken, and less the part paid from savings, which no drawer
// received). A split payment puts in each part under its own cash type and
// takes the change back out of the last part of physical cash (else the
// shop's drawer type, `CashType::Drawer`);
// an old debt paid along and change kept as savings are inside those parts.
// Debt payments (instalments, old debt, a rental's rest and fine) put in;
// expenses take out; a sale return takes out (of the cash types its
// `retur_pembayaran` rows name, else of its own); a purchase return brings money
// back unless the purchase was never paid; savings deposited and change kept
// as savings put in, withdrawals take out, savings spent move nothing; an
// edited sale's money stays where it was taken and its difference moves in
// the editing shift (`penjualan_edit_kas`, signed); a
// purchase paid in cash takes out of the drawer type. A consignment payout is counted
// by the expense it writes; asked for by its own rows, it takes out of its
// cash type.
class CashAccount {
public:
    static QList<CashMovement> movements(Database &d, const CashFilter &filter);

    // Whether a purchase of that `jenis_transaksi` was paid from the drawer
    // at once (not on credit or on consignment).
    static bool purchaseTakesCash(const QVariant &jenisTransaksi);

    // Net per cash type, in the order the types first came.
    static QList<std::pair<QString, double>> balances(const QList<CashMovement> &movements);
};
