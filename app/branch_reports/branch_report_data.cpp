/*
 * Computes a branch's reports from a read-only copy of its database and lays them out as documents
 * with spreadsheet rows, PDF rows and a short summary. A caller opens the copy, which also checks
 * that the needed tables exist, runs a load function on it and hands the result to the matching
 * document function. The document functions run no queries; they work on the loaded rows alone.
 * Figures pass through tolerant converters, so a NULL or unreadable number counts as 0 instead of
 * stopping a report. The sheet gets figures as numbers, the PDF gets them as text.
 */
#include "branch_report_data.h"

#include "database/db_error.h"
#include "database/row_values.h"
#include "formats/iso_date.h"
#include "formats/rupiah.h"
#include "formats/shown_date.h"
#include "helpers/branch_db_helper.h"
#include "repositories/base/cash_account.h"
#include "repositories/dao/period_bounds.h"
#include "repositories/dao/product_dao.h"
#include "repositories/dao/report_dao.h"
#include "repositories/dao/report_query.h"
#include "repositories/dao/report_sql.h"

#include <QHash>
#include <QLocale>
#include <QMap>
#include <QSet>
#include <algorithm>
#include <cmath>

using Figure::Kind;

namespace BranchReportData {

namespace {

QString textOf(const RowTable &rows, qsizetype row, const QString &key, const QString &fallback = QStringLiteral("-"))
{
    return ReportData::text(rows, row, key, fallback);
}

double figure(const RowTable &rows, qsizetype row, const QString &key)
{
    return safeDouble(rows.value(row, key));
}

// The report queries read the copy the page opened; the shop's own report
// access object runs them where a report computes a figure as the shop does.
ReportDao daoOn(Database &db)
{
    // The lambda holds a reference to db, so the returned object must not outlive the database;
    // the callers here use it within one function.
    return ReportDao([&db]() -> Database & { return db; });
}

QString englishDay(const QDate &d)
{
    return ShownDate::locale().toString(d, QStringLiteral("dd MMM yyyy"));
}

} // namespace

QString branchName(const QVariantMap &cabang)
{
    const QVariant v = cabang.value(QStringLiteral("nama_cabang"));
    return v.isNull() ? QString() : v.toString();
}

// Makes the branch name fit for a file name: a character other than an ASCII letter, digit or
// underscore becomes an underscore. "Toko Jaya #2" gives "Toko_Jaya__2", one underscore for the
// space and one for the #. Different names can therefore end up as the same word.
QString branchWord(const QVariantMap &cabang)
{
    const QString name = branchName(cabang);
    if (name.isEmpty())
        return QStringLiteral("cabang");
    QString word;
    word.reserve(name.size());
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool keep = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
        word += keep ? c : QChar(u'_');
    }
    return word;
}

// The period reports pass their start day, so two periods that begin on the same day share a base
// name. No extension is added here.
QString fileBase(const QString &prefix, const QVariantMap &cabang, const QDate &day)
{
    return prefix + branchWord(cabang) + u'_' + ReportData::day(day);
}

QString periodText(const QDate &start, const QDate &end)
{
    return ReportData::day(start) + QStringLiteral(" s/d ") + ReportData::day(end);
}

// Reads a cell as a finite number and gives 0 for anything else. Doubles and integers convert
// directly; other types go through their trimmed text, so " 1250.5 " gives 1250.5 while "1.250,50"
// gives 0.
double safeDouble(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return 0;
    bool ok = false;
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Int: {
        const double d = value.toDouble(&ok);
        // Qt can parse "nan" and "inf" as doubles, and a single one of them would spoil a whole
        // total, so values that are not finite are dropped here and below.
        return ok && std::isfinite(d) ? d : 0;
    }
    default:
        break;
    }
    const double d = value.toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0;
}

// Cuts the fraction towards zero: 3.9 gives 3 and -3.9 gives -3. Since the value passes through a
// double, integers beyond 2^53 may lose their last digits.
qint64 safeInt(const QVariant &value)
{
    const double d = safeDouble(value);
    // The bound lies just inside the qint64 range of about 9.22e18; converting a double outside
    // that range is undefined in C++.
    if (d >= 9.2e18 || d <= -9.2e18)
        return 0;
    return qint64(std::trunc(d));
}

// Shows a number in the form its type implies: the double 1500 gives "1500.0", the integer 1500
// gives "1500", and 2.5 gives "2.5". NULL gives an empty string, which the document functions
// replace with "0".
QString plainNumber(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    const int type = value.metaType().id();
    if (type == QMetaType::Double || type == QMetaType::Float) {
        const double d = value.toDouble();
        // Below 1e15 a whole double fits qint64 exactly. Larger ones take the shortest form below,
        // which may use an exponent.
        if (std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 1e15)
            return QString::number(qint64(d)) + QStringLiteral(".0");
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    return value.toString();
}

QString decimals2(double value)
{
    static const QLocale id(QLocale::Indonesian, QLocale::Indonesia);
    QString s = id.toString(value, 'f', 2);
    // Values above -0.005 round to zero, so -0.004 gives "0,00" while -0.01 keeps its sign.
    if (value > -0.005 && s.startsWith(u'-'))
        s.remove(0, 1); // no "-0,00"
    return s;
}

// Depends on Rupiah::format writing "Rp " with a plain space; with another prefix the text would
// come back unchanged.
QString rupiahTight(double value)
{
    QString s = Rupiah::format(value);
    return s.replace(QStringLiteral("Rp "), QStringLiteral("Rp"));
}

QString rupiah(double value)
{
    return Rupiah::format(value);
}

// Collects the missing tables first and names them in one error, so the user sees the whole gap at
// once. It reads sqlite_master and therefore works on SQLite databases alone.
void requireTables(Database &db, const QStringList &tables)
{
    QSet<QString> present;
    try {
        for (const Row &r : db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
            present.insert(r.value(QStringLiteral("name")).toString());
    } catch (const std::exception &e) {
        // A file that is no database at all fails its first read.
        throw DbError(QStringLiteral("Data cabang tidak dapat dibaca: ") + QString::fromUtf8(e.what()));
    }
    QStringList missing;
    for (const QString &t : tables) {
        if (!present.contains(t))
            missing << t;
    }
    if (!missing.isEmpty())
        throw DbError(QStringLiteral("Data cabang tidak lengkap: tabel %1 tidak ada. "
                                     "Tarik atau impor ulang data cabang ini.")
                          .arg(missing.join(QStringLiteral(", "))));
}

// Opens the copy named by the branch's db_filepath and passes ownership to the caller, who has to
// keep it alive while the load functions use it. Failures arrive as DbError with different texts
// for no copy, an unreadable file, one that cannot be opened and missing tables.
std::unique_ptr<SqliteDatabase> openOwnCopy(const QVariantMap &cabang, const QStringList &tables)
{
    const QString file = cabang.value(QStringLiteral("db_filepath")).toString().trimmed();
    if (file.isEmpty())
        throw DbError(kNoCopyText);
    std::unique_ptr<SqliteDatabase> db;
    try {
        db = SqliteDatabase::openReadOnly(BranchDbHelper::copyPath(file));
    } catch (const std::exception &e) {
        const QString why = QString::fromUtf8(e.what());
        // SQLite reports a file of another format as "file is not a database"; that case gets the
        // same opening words as a failed first read in requireTables.
        if (why.contains(QLatin1String("not a database")))
            throw DbError(QStringLiteral("Data cabang tidak dapat dibaca: ") + why);
        throw DbError(QStringLiteral("Data cabang tidak dapat dibuka: ") + why);
    }
    // Kept outside the try block, so its DbError reaches the caller without being wrapped in the
    // "tidak dapat dibuka" text. If it throws, the unique_ptr closes the database.
    requireTables(*db, tables);
    return db;
}

// ---- Debts ----

Kasbon loadKasbon(Database &db, const QDate &start, const QDate &end)
{
    ReportDao dao = daoOn(db);
    Kasbon k;
    const QString from = ReportData::day(start);
    const QString to = ReportData::day(end);
    k.rekap = dao.getRekapHutang(from, to);
    k.detail = dao.getDetailHutang(from, to);
    // The totals add up the recap rows, the same ones kasbonDocument prints, so its TOTAL line
    // agrees with the lines above it.
    for (qsizetype r = 0; r < k.rekap.rowCount(); ++r) {
        k.totalHutang += figure(k.rekap, r, QStringLiteral("total_hutang"));
        k.sisaHutang += figure(k.rekap, r, QStringLiteral("sisa_hutang"));
    }
    return k;
}

// A missing name reads "Tanpa Nama" here, whereas the exported document shows "-".
QString kasbonNama(const RowTable &rows, qsizetype row)
{
    return textOf(rows, row, QStringLiteral("nama"), QStringLiteral("Tanpa Nama"));
}

ReportDocument kasbonDocument(const Kasbon &k, const QVariantMap &cabang, const QDate &start, const QDate &end)
{
    ReportDocument d;
    d.fileBase = fileBase(QStringLiteral("kasbon_"), cabang, start);
    d.sheetTitle = QStringLiteral("Laporan Kasbon ") + branchName(cabang);
    d.sheet << QVariantList { QStringLiteral("Nama"), QStringLiteral("No HP"), QStringLiteral("Total Kasbon"),
        QStringLiteral("Sisa Kasbon") };
    d.pdfHeaders = QStringList { QStringLiteral("Nama"), QStringLiteral("HP"), QStringLiteral("Total Kasbon"),
        QStringLiteral("Sisa Kasbon") };
    const RowTable &rows = k.rekap;
    for (qsizetype r = 0; r < rows.rowCount(); ++r) {
        const QString nama = textOf(rows, r, QStringLiteral("nama"));
        const QString hp = textOf(rows, r, QStringLiteral("no_hp"));
        d.sheet << QVariantList { nama, hp, figure(rows, r, QStringLiteral("total_hutang")),
            figure(rows, r, QStringLiteral("sisa_hutang")) };
        // The PDF shows these amounts in their stored form, without currency or grouping: a double
        // 50000 appears as "50000.0", an integer as "50000", and NULL as "0".
        const QString total = plainNumber(rows.value(r, QStringLiteral("total_hutang")));
        const QString sisa = plainNumber(rows.value(r, QStringLiteral("sisa_hutang")));
        d.pdfRows << QStringList { nama, hp, total.isEmpty() ? QStringLiteral("0") : total,
            sisa.isEmpty() ? QStringLiteral("0") : sisa };
    }
    d.sheet << QVariantList { QStringLiteral("TOTAL"), QString(), k.totalHutang, k.sisaHutang };
    d.pdfTitle = QStringLiteral("LAPORAN KASBON CABANG");
    d.pdfPeriod = periodText(start, end);
    // The summary prints whole amounts as bare digits after "Rp ", without group separators.
    d.ringkasan = QStringList {
        QStringLiteral("Total Kasbon : Rp ") + QString::number(qint64(ReportData::wholeRupiah(k.totalHutang))),
        QStringLiteral("Sisa Kasbon  : Rp ") + QString::number(qint64(ReportData::wholeRupiah(k.sisaHutang))),
    };
    return d;
}

// ---- Profit ----

Keuntungan loadKeuntungan(Database &db, const QDate &start, const QDate &end)
{
    Keuntungan k;
    ReportDao dao = daoOn(db);
    k.lines = dao.getProfitReport(ReportData::day(start), ReportData::day(end));
    k.deductions = ReportData::profitDeductions(dao.getProfitDeductions(ReportData::day(start), ReportData::day(end)));
    // Maps an invoice number to its index in k.faktur. An index stays valid when the list grows
    // and moves its elements, which a pointer would not. Invoices keep the order in which the
    // query first returns them.
    QHash<QString, qsizetype> byFaktur;
    for (qsizetype r = 0; r < k.lines.rowCount(); ++r) {
        // Lines without an invoice number share the "-" key and so form one group.
        const QString no = textOf(k.lines, r, QStringLiteral("no_faktur"));
        auto it = byFaktur.constFind(no);
        if (it == byFaktur.constEnd()) {
            Faktur f;
            f.noFaktur = no;
            f.tanggal = textOf(k.lines, r, QStringLiteral("tanggal"), QString());
            f.pelanggan = textOf(k.lines, r, QStringLiteral("nama_pelanggan"), QStringLiteral("Guest"));
            k.faktur << f;
            it = byFaktur.insert(no, k.faktur.size() - 1);
        }
        // The invoice keeps row numbers into k.lines, not copies, so k.lines must keep its row
        // order for as long as the result is used.
        Faktur &f = k.faktur[*it];
        f.items << r;
        const double sales = figure(k.lines, r, QStringLiteral("subtotal_jual"));
        const double profit = figure(k.lines, r, QStringLiteral("profit"));
        f.total += sales;
        f.profit += profit;
        k.omset += sales;
        k.profit += profit;
    }
    // Deductions change the grand totals alone and leave the invoices' own figures as they are.
    // They are added, so the lines have to carry their own sign: sales of 100000 and a line of
    // -20000 leave an omset of 80000.
    for (const ReportData::DeductionLine &l : ReportData::deductionLines(k.deductions)) {
        k.omset += l.omset;
        k.profit += l.profit;
    }
    return k;
}

// Profit as a percentage of sales: 2500 on 10000 gives 25. Sales of zero or less give 0, which
// also avoids the division by zero.
double margin(double profit, double sales)
{
    return sales > 0 ? profit / sales * 100.0 : 0.0;
}

// One decimal with a dot whatever the locale, so 25 gives "25.0%".
QString percent(double value)
{
    return QString::number(value, 'f', 1) + u'%';
}

// The two outputs differ in shape. The sheet repeats invoice and customer on each product row, so
// a row stands on its own when sorted or filtered; the PDF prints one heading row per invoice with
// its products indented below it.
ReportDocument keuntunganDocument(const Keuntungan &k, const QVariantMap &cabang, const QDate &start, const QDate &end)
{
    ReportDocument d;
    d.fileBase = fileBase(QStringLiteral("keuntungan_"), cabang, start);
    d.sheetTitle = QStringLiteral("Laporan Keuntungan ") + branchName(cabang);
    d.sheet << QVariantList { QStringLiteral("No Faktur"), QStringLiteral("Pelanggan"), QStringLiteral("Produk"),
        QStringLiteral("Qty"), QStringLiteral("Omset"), QStringLiteral("Profit") };
    d.pdfHeaders = QStringList { QStringLiteral("Faktur / Produk"), QStringLiteral("Qty"), QStringLiteral("Omset"),
        QStringLiteral("Profit"), QStringLiteral("Margin") };
    const RowTable &rows = k.lines;
    for (const Faktur &f : k.faktur) {
        d.pdfRows << QStringList { f.noFaktur + QStringLiteral(" (") + f.pelanggan + u')', QString(), QString(),
            QString(), QString() };
        for (qsizetype r : f.items) {
            const double qty = figure(rows, r, QStringLiteral("qty"));
            const double sales = figure(rows, r, QStringLiteral("subtotal_jual"));
            const double profit = figure(rows, r, QStringLiteral("profit"));
            const QString produk = textOf(rows, r, QStringLiteral("nama_produk"));
            d.sheet << QVariantList { f.noFaktur, f.pelanggan, produk, qty, sales, profit };
            d.pdfRows << QStringList { QStringLiteral("   ") + produk, ReportData::qty(qty), rupiah(sales),
                rupiah(profit), percent(margin(profit, sales)) };
        }
    }
    // These rows have to be listed because k.omset and k.profit already include them; without them
    // the TOTAL would not match the rows above.
    for (const ReportData::DeductionLine &l : ReportData::deductionLines(k.deductions)) {
        d.sheet << QVariantList { l.label, QString(), QString(), QString(), l.omset, l.profit };
        d.pdfRows << QStringList { l.label, QString(), rupiah(l.omset), rupiah(l.profit), QString() };
    }
    d.sheet << QVariantList { QStringLiteral("TOTAL"), QString(), QString(), QString(), k.omset, k.profit };
    d.pdfTitle = QStringLiteral("LAPORAN KEUNTUNGAN CABANG");
    d.pdfPeriod = periodText(start, end);
    d.ringkasan = QStringList { QStringLiteral("Total Omset     : ") + rupiah(k.omset),
        QStringLiteral("Total Profit    : ") + rupiah(k.profit) };
    return d;
}

// ---- Stock movements ----

RowTable loadMutasi(Database &db, const QDate &start, const QDate &end, const QString &jenis)
{
    // Lists the stock movements of the period, newest first, with the id deciding between equal
    // timestamps. The left joins keep a movement whose product or unit no longer exists; its unit
    // then reads "PCS" and the document shows "-" for the name.
    const PeriodBounds period = PeriodBounds::days(start, end);
    QVariantList args = period.args();
    // The product's current name and cost replace the ones the movement
    // recorded (a later column of the same name wins).
    QString sql = QStringLiteral("SELECT i.*, p.nama AS nama_produk, p.harga_modal AS harga_modal, "
                                 "COALESCE(u.nama, 'PCS') AS satuan_nama FROM inventory i "
                                 "LEFT JOIN produk p ON p.id = i.id_produk "
                                 "LEFT JOIN satuan_produk u ON u.id = p.satuan_id WHERE ")
        + period.condition(QStringLiteral("i.timestamp"));
    // An empty jenis means movements of every kind. Its placeholder stands after those of the
    // period, so its value has to be appended after theirs.
    if (!jenis.isEmpty()) {
        sql += QStringLiteral(" AND i.jenis = ?");
        args.append(jenis);
    }
    sql += QStringLiteral(" ORDER BY i.timestamp DESC, i.id DESC");
    return ReportQuery::table(db, sql, args, { { "qty", Kind::Real }, { "harga_modal", Kind::Real } });
}

QString mutasiTime(const RowTable &rows, qsizetype row)
{
    return ReportData::dateTime(rows.value(row, QStringLiteral("timestamp")));
}

ReportDocument mutasiDocument(const RowTable &rows, const QVariantMap &cabang, const QDate &start, const QDate &end)
{
    ReportDocument d;
    d.fileBase = fileBase(QStringLiteral("mutasi_stok_"), cabang, start);
    d.sheetTitle = QStringLiteral("Mutasi Stok ") + branchName(cabang);
    d.sheet << QVariantList { QStringLiteral("Waktu"), QStringLiteral("Produk"), QStringLiteral("Jenis"),
        QStringLiteral("Qty"), QStringLiteral("Harga Modal"), QStringLiteral("Keterangan") };
    d.pdfHeaders = QStringList { QStringLiteral("Waktu"), QStringLiteral("Produk"), QStringLiteral("Jenis"),
        QStringLiteral("Qty"), QStringLiteral("Harga Modal"), QStringLiteral("Ket") };
    double in = 0;
    double out = 0;
    for (qsizetype r = 0; r < rows.rowCount(); ++r) {
        const QString time = mutasiTime(rows, r);
        const QString produk = textOf(rows, r, QStringLiteral("nama_produk"));
        const QString jenis = textOf(rows, r, QStringLiteral("jenis"));
        const double qty = figure(rows, r, QStringLiteral("qty"));
        const double modal = figure(rows, r, QStringLiteral("harga_modal"));
        const QString ket = textOf(rows, r, QStringLiteral("keterangan"), QString());
        d.sheet << QVariantList { time, produk, jenis, qty, modal, ket };
        // The sheet gets the quantity as a number, the PDF its plain text, with "0" standing in
        // for NULL.
        const QString plainQty = plainNumber(rows.value(r, QStringLiteral("qty")));
        d.pdfRows << QStringList { time, produk, jenis, plainQty.isEmpty() ? QStringLiteral("0") : plainQty,
            rupiah(modal), ket };
        // Compared with the raw cell and in exact case. Movements of another kind are still listed
        // and counted in "Total Transaksi", but they enter neither sum.
        const QString kind = rows.value(r, QStringLiteral("jenis")).toString();
        if (kind == QLatin1String("IN"))
            in += qty;
        else if (kind == QLatin1String("OUT"))
            out += qty;
    }
    d.pdfTitle = QStringLiteral("LAPORAN MUTASI STOK CABANG");
    d.pdfPeriod = periodText(start, end);
    // The sums are rounded once at the end, not row by row: two movements of 2.4 make 4.8 and
    // print as 5.
    d.ringkasan = QStringList { QStringLiteral("Total Transaksi : ") + QString::number(rows.rowCount()),
        QStringLiteral("Total IN        : ") + QString::number(qint64(std::round(in))),
        QStringLiteral("Total OUT       : ") + QString::number(qint64(std::round(out))) };
    return d;
}

// ---- Turnover ----

namespace {

// A split sale is turnover of the chosen types by the parts they took, as
// the money account books them (less the change they handed back), never
// more than the sale's own total: added to the days of `days`.
RowTable withSplitParts(Database &db, const PeriodBounds &period, const QStringList &kas, const RowTable &days)
{
    // Works in three steps: find the period's split sales with their totals and days, add up what
    // the chosen types took of them, then merge those parts into the daily rows. Keying by sale id
    // lets several payments of one sale count as a single transaction.
    QHash<qint64, double> total;
    QHash<qint64, QString> dayOf;
    QStringList ids;
    for (const Row &r : db.query(QStringLiteral("SELECT id, total, SUBSTR(tanggal, 1, 10) AS hari FROM penjualan "
                                                "WHERE jenis_kas = 'Split' AND ")
                 + period.condition(QStringLiteral("tanggal")),
             period.args())) {
        const qint64 id = r.value(QStringLiteral("id")).toLongLong();
        total.insert(id, rowval::textform::real(r.value(QStringLiteral("total"))));
        dayOf.insert(id, r.value(QStringLiteral("hari")).toString());
        ids << QString::number(id);
    }
    // Without split sales the daily rows are already complete, and the cash account need not be
    // read with an empty id list.
    if (ids.isEmpty())
        return days;
    QHash<qint64, double> taken;
    // A sale paid with two of the chosen types gets both parts added here; parts taken by other
    // types are left out.
    for (const CashMovement &m :
        CashAccount::movements(db, CashFilter::rows(QStringLiteral("penjualan"), ids.join(u','))))
        if (kas.contains(m.jenisKas))
            taken[m.rowId] += m.net();
    // The map sorts by its key, and ISO days sort as text in calendar order, so a day added below
    // falls into its place.
    QMap<QString, std::pair<qint64, double>> byDay;
    for (qsizetype r = 0; r < days.rowCount(); ++r)
        byDay.insert(days.value(r, QStringLiteral("tanggal")).toString(),
            { rowval::textform::integer(days.value(r, QStringLiteral("jumlah_transaksi"))),
                rowval::textform::real(days.value(r, QStringLiteral("total_omzet"))) });
    for (auto it = taken.cbegin(); it != taken.cend(); ++it) {
        // For a sale of 100000, a chosen part of 60000 adds 60000, while 120000 would be cut to
        // 100000.
        const double part = std::clamp(it.value(), 0.0, total.value(it.key()));
        if (part <= 0)
            continue;
        // A day that had no row yet starts at zero transactions and zero turnover, so days with
        // nothing but split sales appear too.
        auto &day = byDay[dayOf.value(it.key())];
        ++day.first;
        day.second += part;
    }
    // Takes over the column layout of days and looks up the three positions by name, so those
    // names have to match the query in loadOmzet. Other columns would stay null.
    RowTable out(days.columns());
    const int tanggal = out.columnIndex(QStringLiteral("tanggal"));
    const int count = out.columnIndex(QStringLiteral("jumlah_transaksi"));
    const int sum = out.columnIndex(QStringLiteral("total_omzet"));
    for (auto it = byDay.cbegin(); it != byDay.cend(); ++it) {
        QVariantList row(out.columnCount());
        row[tanggal] = it.key();
        row[count] = it.value().first;
        row[sum] = it.value().second;
        out.appendRow(row);
    }
    return out;
}

} // namespace

// Names of the active cash types in id order; empty names are dropped.
QStringList loadKasNames(Database &db)
{
    QStringList names;
    const RowTable rows
        = db.queryTable(QStringLiteral("SELECT nama FROM jenis_kas WHERE is_active = 1 ORDER BY id ASC"));
    for (qsizetype r = 0; r < rows.rowCount(); ++r) {
        const QString n = rows.value(r, QStringLiteral("nama")).toString();
        if (!n.isEmpty())
            names << n;
    }
    return names;
}

// Sums sales per day. An empty kas takes in sales of every type at their full total; otherwise the
// query counts sales booked under the chosen types, and the matching parts of split sales are
// merged in afterwards.
Omzet loadOmzet(Database &db, const QDate &start, const QDate &end, const QStringList &kas)
{
    const PeriodBounds period = PeriodBounds::days(start, end);
    QVariantList args = period.args();
    // Held bills count too: the branch's turnover is everything rung up.
    QString sql = QStringLiteral("SELECT SUBSTR(tanggal, 1, 10) AS tanggal, COUNT(id) AS jumlah_transaksi, "
                                 "SUM(total) AS total_omzet FROM penjualan WHERE ")
        + period.condition(QStringLiteral("tanggal"));
    // One placeholder per chosen type. The values follow those of the period in args, as their
    // placeholders do in the SQL.
    if (!kas.isEmpty()) {
        sql += QStringLiteral(" AND jenis_kas IN (") + ReportSql::placeholders(kas.size()) + u')';
        for (const QString &k : kas)
            args.append(k);
    }
    // Groups by the first ten characters of the timestamp, its yyyy-MM-dd part. The expression is
    // repeated because tanggal is the name of both the full column and the alias.
    sql += QStringLiteral(" GROUP BY SUBSTR(tanggal, 1, 10)");
    // With chosen types, a day whose sales sum to zero or less is left out; without a choice such
    // days stay in the list.
    if (!kas.isEmpty())
        sql += QStringLiteral(" HAVING SUM(total) > 0");
    sql += QStringLiteral(" ORDER BY 1 ASC");
    Omzet o;
    o.days
        = ReportQuery::table(db, sql, args, { { "jumlah_transaksi", Kind::Integer }, { "total_omzet", Kind::Real } });
    // A copy of a branch from before split payments or savings has no split
    // sale the account could read.
    if (!kas.isEmpty() && db.tableExists(QStringLiteral("penjualan_pembayaran"))
        && db.columnsOf(QStringLiteral("penjualan")).contains(QStringLiteral("bayar_tabungan")))
        o.days = withSplitParts(db, period, kas, o.days);
    // Totals are taken after the merge, so they include the split parts and agree with the daily
    // rows.
    for (qsizetype r = 0; r < o.days.rowCount(); ++r) {
        o.transaksi += safeInt(o.days.value(r, QStringLiteral("jumlah_transaksi")));
        o.omzet += figure(o.days, r, QStringLiteral("total_omzet"));
    }
    return o;
}

// The sheet's TOTAL row and the summary use the totals from loadOmzet instead of adding up again.
// The PDF rows have no total line; there the summary gives it.
ReportDocument omzetDocument(const Omzet &o, const QVariantMap &cabang, const QDate &start, const QDate &end)
{
    ReportDocument d;
    d.fileBase = fileBase(QStringLiteral("omzet_"), cabang, start);
    d.sheetTitle = QStringLiteral("Laporan Omzet ") + branchName(cabang);
    d.sheet << QVariantList { QStringLiteral("Tanggal"), QStringLiteral("Jumlah Transaksi"),
        QStringLiteral("Total Omzet") };
    d.pdfHeaders = QStringList { QStringLiteral("Tanggal"), QStringLiteral("Transaksi"), QStringLiteral("Omzet") };
    for (qsizetype r = 0; r < o.days.rowCount(); ++r) {
        const QString day = textOf(o.days, r, QStringLiteral("tanggal"));
        const qint64 trx = safeInt(o.days.value(r, QStringLiteral("jumlah_transaksi")));
        const double omzet = figure(o.days, r, QStringLiteral("total_omzet"));
        d.sheet << QVariantList { day, trx, omzet };
        // Here amounts keep two decimals and carry no "Rp", unlike the rupiah text of the profit
        // report.
        d.pdfRows << QStringList { day, QString::number(trx), decimals2(omzet) };
    }
    d.sheet << QVariantList { QStringLiteral("TOTAL"), o.transaksi, o.omzet };
    d.pdfTitle = QStringLiteral("LAPORAN OMZET CABANG ") + branchName(cabang).toUpper();
    d.pdfPeriod = periodText(start, end);
    d.ringkasan = QStringList { QStringLiteral("Total Transaksi : ") + QString::number(o.transaksi),
        QStringLiteral("Total Omzet     : Rp ") + decimals2(o.omzet) };
    return d;
}

// ---- Best sellers ----

RowTable loadKategori(Database &db)
{
    // The id as second sort key gives categories of the same name a fixed order.
    return ReportQuery::table(db, QStringLiteral("SELECT id, nama FROM kategori_produk ORDER BY nama ASC, id ASC"), {},
        { { "id", Kind::Integer } });
}

RowTable loadTerlaris(Database &db, const QDate &start, const QDate &end, std::optional<qint64> kategori)
{
    // The shop's own best-seller query: the same units and returns on a copy.
    return ProductDao::terlaris(db, PeriodBounds::days(start, end), kategori);
}

// The sheet has a unit column that the PDF leaves out. "Total Produk" counts the rows, not the
// units sold.
ReportDocument terlarisDocument(const RowTable &rows, const QVariantMap &cabang, const QDate &start, const QDate &end)
{
    ReportDocument d;
    d.fileBase = fileBase(QStringLiteral("produk_terlaris_"), cabang, start);
    d.sheetTitle = QStringLiteral("Produk Terlaris ") + branchName(cabang);
    d.sheet << QVariantList { QStringLiteral("Produk"), QStringLiteral("Qty Terjual"), QStringLiteral("Satuan"),
        QStringLiteral("Omzet") };
    d.pdfHeaders = QStringList { QStringLiteral("Produk"), QStringLiteral("Qty Terjual"), QStringLiteral("Omzet") };
    for (qsizetype r = 0; r < rows.rowCount(); ++r) {
        const QString produk = textOf(rows, r, QStringLiteral("nama_produk"));
        const double qty = figure(rows, r, QStringLiteral("qty_terjual"));
        const double omzet = figure(rows, r, QStringLiteral("omzet"));
        d.sheet << QVariantList { produk, qty, textOf(rows, r, QStringLiteral("satuan")), omzet };
        // terlarisQty receives the row instead of the number, so the PDF quantity may differ in
        // form from the plain figure in the sheet.
        d.pdfRows << QStringList { produk, ReportData::terlarisQty(rows, r), rupiahTight(omzet) };
    }
    d.pdfTitle = QStringLiteral("PRODUK TERLARIS ") + branchName(cabang).toUpper();
    d.pdfPeriod = periodText(start, end);
    d.ringkasan = QStringList { QStringLiteral("Total Produk : ") + QString::number(rows.rowCount()) };
    return d;
}

// ---- Stock balance ----

RowTable loadStok(Database &db)
{
    // Takes the shop's stock balance on the copy and adds a text column with the available serial
    // numbers.
    RowTable rows = daoOn(db).getStockBalance();
    const int sn = rows.addColumn(QStringLiteral("sn_list"));
    bool anySerial = false;
    // Stops at the first product that tracks serial numbers; when there is none, produk_imei is
    // not read.
    for (qsizetype r = 0; r < rows.rowCount() && !anySerial; ++r)
        anySerial = safeInt(rows.value(r, QStringLiteral("use_serial_number"))) == 1;
    QHash<qint64, QStringList> serials;
    if (anySerial) {
        // One read for every product's serial numbers, not one a product.
        const RowTable imei
            = db.queryTable(QStringLiteral("SELECT id_produk, imei FROM produk_imei WHERE status = 'available' "
                                           "ORDER BY created_at DESC, id DESC"));
        // Appending keeps the query's order, so a product's newest serial number comes first in
        // its list.
        for (qsizetype i = 0; i < imei.rowCount(); ++i)
            serials[safeInt(imei.value(i, QStringLiteral("id_produk")))]
                << imei.value(i, QStringLiteral("imei")).toString();
    }
    for (qsizetype r = 0; r < rows.rowCount(); ++r) {
        // The column tells three cases apart: empty for a product without serial tracking, "-" for
        // a tracked one with no serial available, and otherwise the numbers joined by commas.
        if (safeInt(rows.value(r, QStringLiteral("use_serial_number"))) != 1) {
            rows.setCell(r, sn, QString());
            continue;
        }
        const QStringList list = serials.value(safeInt(rows.value(r, QStringLiteral("id"))));
        rows.setCell(r, sn, list.isEmpty() ? QStringLiteral("-") : list.join(QStringLiteral(", ")));
    }
    return rows;
}

RowTable loadImei(Database &db, qint64 idProduk)
{
    return daoOn(db).getAvailableImei(idProduk);
}

// Cost price times stock, so 12000 at a stock of 3.5 is worth 42000. A negative stock gives a
// negative value and lowers the total in stokDocument.
double stokValue(const RowTable &rows, qsizetype row)
{
    return figure(rows, row, QStringLiteral("harga_modal")) * figure(rows, row, QStringLiteral("current_stock"));
}

QString stokQty(const RowTable &rows, qsizetype row)
{
    return ReportData::qty(figure(rows, row, QStringLiteral("current_stock")));
}

// A balance has no period: today dates the file name and the "Per" line and does not filter the
// rows. Sheet and PDF share one list of headers, so their columns have to stay in the same order.
ReportDocument stokDocument(const RowTable &rows, const QVariantMap &cabang, const QDate &today)
{
    ReportDocument d;
    d.fileBase = fileBase(QStringLiteral("stok_"), cabang, today);
    d.sheetTitle = QStringLiteral("Laporan Stok ") + branchName(cabang);
    const QStringList headers { QStringLiteral("Produk"), QStringLiteral("Harga Modal"), QStringLiteral("Stok"),
        QStringLiteral("Nilai Stok"), QStringLiteral("SN") };
    d.sheet << QVariantList(headers.begin(), headers.end());
    d.pdfHeaders = headers;
    double total = 0;
    for (qsizetype r = 0; r < rows.rowCount(); ++r) {
        const QString nama = textOf(rows, r, QStringLiteral("nama"));
        const double modal = figure(rows, r, QStringLiteral("harga_modal"));
        const double stock = figure(rows, r, QStringLiteral("current_stock"));
        const double value = stokValue(rows, r);
        const QString sn = textOf(rows, r, QStringLiteral("sn_list"), QString());
        total += value;
        d.sheet << QVariantList { nama, modal, stock, value, sn };
        // The PDF rounds the stock to whole units, but the value comes from the unrounded figure:
        // 2.5 units at 1000 print as 3 and are worth 2500. The sheet keeps 2.5.
        d.pdfRows << QStringList { nama, rupiah(modal), QString::number(qint64(std::round(stock))), rupiah(value), sn };
    }
    d.pdfTitle = QStringLiteral("LAPORAN SALDO STOK CABANG");
    d.pdfPeriod = QStringLiteral("Per ") + englishDay(today);
    d.ringkasan = QStringList { QStringLiteral("Total Item      : ") + QString::number(rows.rowCount()),
        QStringLiteral("Total Nilai Stok: ") + rupiah(total) };
    return d;
}

} // namespace BranchReportData
