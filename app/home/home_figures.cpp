/*
 * Turns loosely typed repository maps into dashboard figures and formats them as text, bar heights
 * and report rows. Numbers pass through real(), so a missing or unreadable field counts as zero
 * instead of failing the screen. The rules keep no state: the current time and the global stock
 * limit come in as arguments.
 */
#include "home_figures.h"

#include "formats/iso_date.h"
#include "formats/rupiah.h"

#include <QtMath>

namespace {

double real(const QVariant &v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0.0;
}

} // namespace

HomeSummary HomeSummary::fromMap(const QVariantMap &map)
{
    HomeSummary s;
    s.omsetHariIni = real(map.value(QStringLiteral("omsetHariIni")));
    s.omsetBulanIni = real(map.value(QStringLiteral("omsetBulanIni")));
    s.totalHutang = real(map.value(QStringLiteral("totalHutang")));
    const QVariantList week = map.value(QStringLiteral("omset7Days")).toList();
    // Stops at seven days or at the end of a shorter list; days not supplied keep their initial
    // value.
    for (int i = 0; i < 7 && i < week.size(); ++i)
        s.omset7Days[i] = real(week.at(i));
    // The repository keeps the cash types in its own order; a QVariantMap
    // would sort them by name, so an ordered list of pairs is read too.
    const QVariant kas = map.value(QStringLiteral("kasHariIni"));
    // The type is tested exactly, so only a true list is read as ordered pairs; an entry without
    // exactly two elements is skipped. A missing value ends in the other branch as an empty map
    // and adds nothing.
    if (kas.canConvert<QVariantList>() && kas.typeId() == QMetaType::QVariantList) {
        for (const QVariant &entry : kas.toList()) {
            const QVariantList pair = entry.toList();
            if (pair.size() == 2)
                s.kasHariIni.append({ pair.at(0).toString(), real(pair.at(1)) });
        }
    } else {
        const QVariantMap m = kas.toMap();
        for (auto it = m.cbegin(); it != m.cend(); ++it)
            s.kasHariIni.append({ it.key(), real(it.value()) });
    }
    return s;
}

double HomeSummary::saldoKas() const
{
    double sum = 0;
    for (const auto &entry : kasHariIni)
        sum += entry.second;
    return sum;
}

KasDetail KasDetail::fromMap(const QVariantMap &map)
{
    KasDetail d;
    d.penjualan = real(map.value(QStringLiteral("penjualan")));
    d.bayarHutang = real(map.value(QStringLiteral("bayarHutang")));
    d.biaya = real(map.value(QStringLiteral("biaya")));
    d.returJual = real(map.value(QStringLiteral("returJual")));
    d.returBeli = real(map.value(QStringLiteral("returBeli")));
    d.tabungan = real(map.value(QStringLiteral("tabungan")));
    d.pembelian = real(map.value(QStringLiteral("pembelian")));
    return d;
}

double HomeRules::barHeight(double value, const QList<double> &week)
{
    // Starting at 1.0 avoids dividing by zero when the week is empty or all zero.
    double max = 1.0;
    for (double v : week) {
        if (!qIsNaN(v) && v > max)
            max = v;
    }
    double r = qIsNaN(value) ? 0.0 : value / max;
    r = qBound(0.0, r, 1.0);
    // Heights run from 4 to 94, so a day without sales still shows a stub: 50 in a week peaking at
    // 200 gives 90 * 0.25 + 4 = 26.5.
    return 90.0 * r + 4.0;
}

QString HomeRules::dayName(int daysBack, const QDateTime &now)
{
    static const char *const names[] = { "Sen", "Sel", "Rab", "Kam", "Jum", "Sab", "Min" };
    const QDateTime then = now.addSecs(-qint64(daysBack) * 24 * 3600);
    // dayOfWeek() counts from 1 for Monday, hence the minus one: two days back from a Wednesday
    // gives 1, so "Sen". The time passed in must be valid, as an invalid date reports day 0.
    return QString::fromLatin1(names[then.date().dayOfWeek() - 1]);
}

bool HomeRules::shiftTooLong(const QString &waktuBuka, const QDateTime &now)
{
    const QDateTime opened = IsoDate::parse(waktuBuka);
    if (!opened.isValid())
        return false;
    // Whole hours only: 23 h 59 min divides down to 23 and passes, while exactly 24 h counts as
    // too long.
    return opened.secsTo(now) / 3600 >= 24;
}

QString HomeRules::shiftOpenedText(const QString &waktuBuka)
{
    const QDateTime opened = IsoDate::parse(waktuBuka);
    return opened.isValid() ? opened.toString(QStringLiteral("HH:mm")) : QStringLiteral("-");
}

QString HomeRules::plainReal(const QVariant &value)
{
    // Only floating-point values need number formatting; integers and text keep their own form.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return Rupiah::quantity(value.toDouble());
    return value.toString();
}

QString HomeRules::lowStockUnit(const QVariantMap &row)
{
    // The order matters: satuan_nama wins over satuan, and an empty text counts as missing.
    for (const char *key : { "satuan_nama", "satuan" }) {
        const QString unit = row.value(QString::fromLatin1(key)).toString();
        if (!unit.isEmpty())
            return unit;
    }
    return QStringLiteral("PCS");
}

QString HomeRules::lowStockLimit(const QVariantMap &row, double globalQty)
{
    const QVariant own = row.value(QStringLiteral("batas_stok"));
    // Only a null or absent limit falls back to the global one; a product's own limit of 0 is
    // kept.
    return own.isNull() ? plainReal(globalQty) : plainReal(own);
}

QList<QStringList> HomeRules::lowStockPdfRows(const QList<QVariantMap> &rows, double globalQty)
{
    QList<QStringList> out;
    for (const QVariantMap &row : rows) {
        const QVariant nama = row.value(QStringLiteral("nama"));
        const QVariant stock = row.value(QStringLiteral("current_stock"));
        // Cells go in the order name, stock, limit.
        out.append({ nama.isNull() ? QStringLiteral("-") : nama.toString(),
            stock.isNull() ? QStringLiteral("0") : plainReal(stock), lowStockLimit(row, globalQty) });
    }
    return out;
}

QStringList HomeRules::lowStockPdfSummary(int count, const QString &printedBy)
{
    return { QStringLiteral("Total Produk Menipis: ") + QString::number(count),
        QStringLiteral("Dicetak oleh: ") + printedBy };
}
