#pragma once

#include "database/database.h"

#include <QColor>
#include <QDateTime>
#include <QString>

#include <optional>

// How the rentals screen reads a contract row at a given moment: its state,
// due time, tab, counters, deadline badge and the texts of its lines. Pure
// functions of the row and "now", so every rule can be checked at a fixed time.
namespace SewaStatus {

// The contract's state: "aktif", "selesai" or "perpanjangan"; absent is "aktif".
QString state(const Row &contract);
bool isAktif(const Row &contract);
// The planned return time when present and readable.
std::optional<QDateTime> dueTime(const Row &contract);

struct Counts {
    int aktif = 0;
    int tempoHariIni = 0; // due later today
    int terlambat = 0; // past the due time
};
Counts count(const Rows &contracts, const QDateTime &now);

enum Tab { TabAktif = 0, TabJatuhTempo = 1, TabSelesai = 2 };
bool inTab(const Row &contract, int tab, const QDateTime &now);
// The query is trimmed and compared in lower case against the renter, phone,
// invoice, guarantee detail and the product names of the contract's lines.
bool matchesSearch(const Row &contract, const QString &query);
// Positions in `contracts` of the rows the tab lists for the query, in order.
QList<int> filtered(const Rows &contracts, int tab, const QString &query, const QDateTime &now);

struct Badge {
    QString label;
    QColor color; // text and icon
    QColor bg;
    QString icon; // Material icon name
};
Badge deadlineBadge(const Row &contract, const QDateTime &now);

// What is left to pay on the card: total - bayar, 0 unless above 0.1.
double sisaBayar(const Row &contract);

// "05 Mar 2026, 14:30"; "-" for an absent or blank value; unreadable text as it is.
QString formatDateTime(const QVariant &value);
// An amount as the screen shows it ("Rp 150.000"); absent is "Rp 0".
QString rupiah(const QVariant &value);

// A number as it is stored: a real keeps its ".0" ("3.0"), an integer has
// none, text is shown as it is; `fallback` when absent.
QString storedNumber(const QVariant &value, const QString &fallback);
// "<nama_produk> (<jumlah> <satuan> × <durasi_sewa> <satuan_durasi>)".
QString lineText(const Row &line);
// Rental lines (is_sewa 1) of the contract, in stored order.
Rows rentalLines(const Row &contract);

} // namespace SewaStatus
