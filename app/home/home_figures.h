#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// The dashboard's figures as the report repository gives them, and the small
// rules the dashboard draws them by. No widget here.
struct HomeSummary {
    double omsetHariIni = 0;
    double omsetBulanIni = 0;
    double totalHutang = 0;
    QList<double> omset7Days = QList<double>(7, 0.0); // six days ago first, today last
    QList<QPair<QString, double>> kasHariIni; // in the repository's order

    static HomeSummary fromMap(const QVariantMap &map);
    double saldoKas() const;
};

// One cash type's breakdown from getKasDetail; a missing key counts as 0.
struct KasDetail {
    double penjualan = 0;
    double bayarHutang = 0;
    double biaya = 0;
    double returJual = 0;
    double returBeli = 0;
    double tabungan = 0; // savings paid in less paid out, change kept as savings
    double pembelian = 0; // stock bought and paid at once

    static KasDetail fromMap(const QVariantMap &map);
    double saldoAkhir() const
    {
        return penjualan + bayarHutang + returBeli + tabungan - (biaya + returJual + pembelian);
    }
};

namespace HomeRules {

// Height in logical pixels of a weekly-chart bar: 90 * value / max + 4, where
// max is never below 1 and a value that is not a number counts as 0.
double barHeight(double value, const QList<double> &week);
// Short Indonesian weekday name of `now` minus `daysBack` days.
QString dayName(int daysBack, const QDateTime &now);
// Whole hours from an ISO opening time to `now` reach 24. An unreadable time
// gives no warning.
bool shiftTooLong(const QString &waktuBuka, const QDateTime &now);
// The opening time as "HH:mm", or "-" when it cannot be read.
QString shiftOpenedText(const QString &waktuBuka);

// A stored number as a quantity reads: 3.0 -> "3", 2.5 -> "2,5".
QString plainReal(const QVariant &value);
// The unit of a low-stock row: satuan_nama, else satuan, else "PCS".
QString lowStockUnit(const QVariantMap &row);
// "Batas: " text of a row: its own batas_stok, else the global threshold.
QString lowStockLimit(const QVariantMap &row, double globalQty);
// The PDF rows: name (or "-"), stock (or 0), limit (or the global threshold).
QList<QStringList> lowStockPdfRows(const QList<QVariantMap> &rows, double globalQty);
QStringList lowStockPdfSummary(int count, const QString &printedBy);

} // namespace HomeRules
