#include "posting_support.h"

#include "database/sqlite_database.h"
#include "formats/iso_date.h"

#include <QDebug>
#include <algorithm>
#include <cmath>

namespace posting {

QString text(const Row &r, const char *k, const QString &fallback)
{
    const QVariant v = r.value(key(k));
    return v.isNull() ? fallback : v.toString();
}

// An amount as the text rule reads it, without the trip through text for
// the numbers a query already hands over as numbers.
double number(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Double: {
        const double d = v.toDouble();
        return std::isfinite(d) ? d : 0.0;
    }
    case QMetaType::LongLong:
    case QMetaType::Int:
        return double(v.toLongLong());
    default:
        return real(v);
    }
}

double limited(double v, double upper)
{
    return std::clamp(v, 0.0, std::max(upper, 0.0));
}

// Writes a voucher and its lines on the open batch: fixed statements, no
// savepoint of its own (the batch is the unit that rolls back). On the local
// file they go straight to SQLite: binding through Qt cost more than the
// writing itself.
void writeVoucher(Database &db, SqliteDatabase *file, const Voucher &v, const QString &createdAt)
{
    auto run = [&](const QString &sql, const QVariantList &args) -> qint64 {
        return file ? file->execDirect(sql, args) : db.exec(sql, args).lastInsertId.toLongLong();
    };
    const JurnalModel &h = v.header;
    const qint64 id
        = run(QStringLiteral("INSERT INTO jurnal (no_jurnal, tanggal, tipe_referensi, id_referensi, keterangan, "
                             "total_debit, total_kredit, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            { h.noJurnal, h.tanggal, h.tipeReferensi, h.idReferensi, h.keterangan.value_or(QString()), h.totalDebit,
                h.totalKredit, createdAt });
    if (v.lines.isEmpty())
        return;
    // All lines in one statement: a voucher has at most seven. On the file
    // it fails rather than aborts: SQLite then keeps no statement journal to
    // undo the statement's first lines, which on a long batch spilled to a
    // temporary file and was rewritten for every voucher. A failure still
    // rolls the whole batch back.
    QString sql = (file ? QStringLiteral("INSERT OR FAIL") : QStringLiteral("INSERT"))
        + QStringLiteral(
            " INTO jurnal_detail (id_jurnal, id_coa, kode_akun, nama_akun, debit, kredit, catatan) VALUES ");
    QVariantList args;
    args.reserve(v.lines.size() * 7);
    for (qsizetype i = 0; i < v.lines.size(); ++i) {
        const JurnalDetailModel &l = v.lines.at(i);
        sql += i == 0 ? QStringLiteral("(?, ?, ?, ?, ?, ?, ?)") : QStringLiteral(", (?, ?, ?, ?, ?, ?, ?)");
        args << id << l.idCoa << l.kodeAkun << l.namaAkun << l.debit << l.kredit << l.catatan.value_or(QString());
    }
    run(sql, args);
}

// `created_at` is set by the writer.
Voucher voucher(const QString &number, const QString &date, const QString &tipe, qint64 id, const QString &desc)
{
    Voucher v;
    v.header.noJurnal = number;
    v.header.tanggal = date;
    v.header.tipeReferensi = tipe;
    v.header.idReferensi = id;
    v.header.keterangan = desc;
    return v;
}

// The journal date of a source row; nullopt (with a diagnostic) for a date
// that does not parse, so the row is never booked on the wrong day.
// The stored form read by hand: "yyyy-MM-dd", alone or with a local time
// "HH:mm", "HH:mm:ss" or "HH:mm:ss.fff" after "T" or a space. Anything else
// (a zone, spaces, another shape) is left to the tolerant reader, which
// agrees on these forms but costs several times more per row.
std::optional<QString> storedDate(const QString &raw)
{
    const qsizetype n = raw.size();
    auto digits = [&raw](qsizetype from, qsizetype count, int &value) {
        value = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            const char16_t c = raw.at(i).unicode();
            if (c < u'0' || c > u'9')
                return false;
            value = value * 10 + int(c - u'0');
        }
        return true;
    };
    int y = 0, m = 0, d = 0;
    if (n < 10 || raw.at(4) != u'-' || raw.at(7) != u'-' || !digits(0, 4, y) || !digits(5, 2, m) || !digits(8, 2, d)
        || y < 1000 || !QDate(y, m, d).isValid())
        return std::nullopt;
    if (n > 10) {
        int hh = 0, mm = 0, ss = 0;
        const QChar sep = raw.at(10);
        if ((sep != u'T' && sep != u' ') || n < 16 || raw.at(13) != u':' || !digits(11, 2, hh) || !digits(14, 2, mm)
            || hh > 23 || mm > 59)
            return std::nullopt;
        if (n > 16) {
            if (n < 19 || raw.at(16) != u':' || !digits(17, 2, ss) || ss > 59)
                return std::nullopt;
            if (n > 19) {
                if (raw.at(19) != u'.' || n == 20)
                    return std::nullopt;
                for (qsizetype i = 20; i < n; ++i) {
                    if (raw.at(i) < u'0' || raw.at(i) > u'9')
                        return std::nullopt;
                }
            }
        }
    }
    return raw.left(10);
}

std::optional<QString> journalDate(const Row &r, const char *column, const QString &what, qint64 id)
{
    const QString raw = text(r, column);
    if (const std::optional<QString> quick = storedDate(raw))
        return quick;
    const QDateTime when = raw.trimmed().isEmpty() ? QDateTime() : IsoDate::parse(raw);
    if (!when.isValid()) {
        qWarning().noquote() << QStringLiteral("⚠️ Jurnal: %1 #%2 dilewati, tanggal tidak terbaca: \"%3\"")
                                    .arg(what)
                                    .arg(id)
                                    .arg(raw);
        return std::nullopt;
    }
    return IsoDate::dateText(when.date());
}

// Ids of a source query, ascending; ids below 1 are never posted.
std::vector<qint64> idsOf(const RowTable &t)
{
    std::vector<qint64> ids;
    ids.reserve(size_t(t.rowCount()));
    for (qsizetype i = 0; i < t.rowCount(); ++i) {
        const qint64 id = integer(t.cell(i, 0));
        if (id >= 1)
            ids.push_back(id);
    }
    if (!std::is_sorted(ids.begin(), ids.end()))
        std::sort(ids.begin(), ids.end());
    return ids;
}

// The source rows of one kind that have no voucher of `tipe` yet, whatever
// their id and whenever they were committed, ascending. The two id lists are
// read from indexes and compared here: a look-up in the journal per source
// row costs several times more on a long history.
std::vector<qint64> unposted(Database &db, const char *tipe, const QString &sourceIds, const QVariantList &args)
{
    const std::vector<qint64> posted = idsOf(
        db.queryTable(QStringLiteral("SELECT id_referensi FROM jurnal WHERE tipe_referensi = ? ORDER BY id_referensi"),
            { QString::fromLatin1(tipe) }));
    const std::vector<qint64> source = idsOf(db.queryTable(sourceIds, args));
    std::vector<qint64> out;
    std::set_difference(source.begin(), source.end(), posted.begin(), posted.end(), std::back_inserter(out));
    return out;
}

QString notPosted(const char *alias, const char *tipe, const char *column)
{
    return QStringLiteral("NOT EXISTS (SELECT 1 FROM jurnal j WHERE j.tipe_referensi = '") + QLatin1String(tipe)
        + QStringLiteral("' AND j.id_referensi = ") + QLatin1String(alias) + u'.' + QLatin1String(column) + u')';
}

std::optional<Posting> postingOf(const Row &r, qint64 id, const char *amountColumn, const QString &what)
{
    const double amount = number(r.value(key(amountColumn)));
    if (amount <= 0)
        return std::nullopt;
    const std::optional<QString> date = journalDate(r, "tanggal", what, id);
    if (!date)
        return std::nullopt;
    return Posting { amount, *date };
}

} // namespace posting
