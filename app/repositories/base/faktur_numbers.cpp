#include "faktur_numbers.h"

#include "database/row_values.h"
#include "formats/digits.h"

using namespace rowval;

namespace {

QString padded(qint64 sequence)
{
    return QStringLiteral("%1").arg(sequence, 5, 10, QLatin1Char('0'));
}

// Only the two document tables are numbered; the name is placed into SQL.
QString checkedTable(const QString &table)
{
    if (table == QLatin1String("penjualan") || table == QLatin1String("pembelian"))
        return table;
    throw DbError(QStringLiteral("Tabel nomor faktur tidak dikenal: ") + table);
}

bool onServer(Database &d)
{
    return d.dialect().name() == QLatin1String("mysql");
}

// The first number after `stored` that no row of `t` holds: exact look-ups
// galloping over the taken ones, then bisecting back to the first free one.
// Numbers are handed out one after another, so there are few to step over.
qint64 firstFreeAfter(Database &d, const QString &t, const QString &low, qint64 stored, const QString &lock)
{
    const QString sql = QStringLiteral("SELECT id FROM ") + t + QStringLiteral(" WHERE no_faktur = ? LIMIT 1") + lock;
    auto taken = [&](qint64 n) { return d.queryOne(sql, { QString(low + padded(n)) }).has_value(); };
    qint64 lo = stored;
    qint64 hi = stored + 1;
    for (qint64 step = 1; taken(hi); step *= 2) {
        lo = hi;
        hi = stored + 1 + step;
    }
    while (hi - lo > 1) {
        const qint64 mid = lo + (hi - lo) / 2;
        (taken(mid) ? lo : hi) = mid;
    }
    return hi;
}

// The local file: its write lock is held from the transaction's start.
int localNext(Database &d, const QString &t, const QString &prefix)
{
    const QString low = prefix + u'/';
    const QString high = prefix + u'0'; // '0' follows '/': the range holds exactly "prefix/…"
    // The greatest number in text order comes straight from the index. Its
    // successor of the same width is free; only a change of width (or a tail
    // that is not a number) needs the numeric maximum over the whole prefix.
    const QVariant top = d.scalar(QStringLiteral("SELECT no_faktur FROM ") + t
            + QStringLiteral(" WHERE no_faktur >= ? AND no_faktur < ? ORDER BY no_faktur DESC LIMIT 1"),
        { low, high });
    if (top.isNull())
        return 1;
    const QString tail = top.toString().mid(low.size());
    if (Digits::allAscii(tail)) {
        const qint64 next = tail.toLongLong() + 1;
        if (padded(next).size() == tail.size())
            return int(next);
        if (tail.size() >= 5)
            return int(firstFreeAfter(d, t, low, next - 1, QString()));
    }
    const QVariant max = d.scalar(QStringLiteral("SELECT MAX(CAST(SUBSTR(no_faktur, ?) AS INTEGER)) FROM ") + t
            + QStringLiteral(" WHERE no_faktur >= ? AND no_faktur < ?"),
        { low.size() + 1, low, high });
    return int(intOr(max, 0) + 1);
}

int serverNext(Database &d, const QString &t, const QString &prefix)
{
    const QString low = prefix + u'/';
    const QString pattern = SqlDialect::likeEscape(low) + u'%';
    // FOR UPDATE holds the rows it read (and the gaps between them) until the
    // storing transaction ends, so a second device waits for this number to
    // be taken before it reads the highest one.
    const QString lock = d.transactionDepth() > 0 ? QStringLiteral(" FOR UPDATE") : QString();
    // The prefix's newest sale, read from the end of the table, nearly always
    // holds its highest number. It does when no number of the prefix sorts
    // after it (read from the invoice-number index) and its successor keeps
    // its width, as text order then follows the numbers. Past 99999 the
    // numbers after it are looked up; otherwise, and for a tail shorter than
    // five digits or not a number, the numeric maximum over the prefix.
    const QVariant newest = d.scalar(QStringLiteral("SELECT no_faktur FROM ") + t
            + QStringLiteral(" FORCE INDEX (PRIMARY) WHERE no_faktur LIKE ? ") + d.dialect().escapeClause()
            + QStringLiteral(" ORDER BY id DESC LIMIT 1") + lock,
        { pattern });
    if (newest.isNull())
        return 1;
    const QString tail = newest.toString().mid(low.size());
    // Asked apart: as a subquery of the first the server plans it again for
    // the row and takes twice as long as both.
    if (tail.size() == 5 && Digits::allAscii(tail) && padded(tail.toLongLong() + 1).size() == 5) {
        const bool above = d.queryOne(QStringLiteral("SELECT id FROM ") + t
                                    + QStringLiteral(" WHERE no_faktur > ? AND no_faktur < ? LIMIT 1") + lock,
                                { newest, QString(prefix + u'0') })
                               .has_value();
        if (!above)
            return tail.toInt() + 1;
    } else if (tail.size() >= 5 && Digits::allAscii(tail)) {
        // As on the local file.
        return int(firstFreeAfter(d, t, low, tail.toLongLong(), lock));
    }
    const auto row
        = d.queryOne(QStringLiteral("SELECT MAX(CAST(SUBSTRING(no_faktur, :pos) AS UNSIGNED)) AS nomor FROM ") + t
                + QStringLiteral(" WHERE no_faktur LIKE :p ") + d.dialect().escapeClause() + lock,
            QVariantMap { { QStringLiteral("pos"), qint64(low.size() + 1) }, { QStringLiteral("p"), pattern } });
    return int(intOr(row ? row->value(QStringLiteral("nomor")) : QVariant(), 0) + 1);
}

} // namespace

namespace FakturNumbers {

int next(Database &d, const QString &table, const QString &prefix)
{
    const QString t = checkedTable(table);
    return onServer(d) ? serverNext(d, t, prefix) : localNext(d, t, prefix);
}

bool taken(Database &d, const QString &table, const QString &number)
{
    QString sql
        = QStringLiteral("SELECT id FROM ") + checkedTable(table) + QStringLiteral(" WHERE no_faktur = ? LIMIT 1");
    if (d.transactionDepth() > 0)
        sql += d.dialect().forUpdate();
    return d.queryOne(sql, { number }).has_value();
}

bool giveWayIfTaken(Database &d, const QString &table, Row &header)
{
    const QString key = QStringLiteral("no_faktur");
    const QString number = header.value(key).toString();
    const qsizetype slash = number.lastIndexOf(u'/');
    if (slash <= 0 || !Digits::allAscii(number.mid(slash + 1)) || !taken(d, table, number))
        return false;
    const QString prefix = number.left(slash);
    header.insert(key, QString(prefix + u'/' + padded(next(d, table, prefix))));
    return true;
}

QString timed(const QString &prefix, const QDateTime &at)
{
    return prefix + at.toString(QStringLiteral("yyyyMMdd/HHmmss"));
}

QString firstFree(const QString &wanted, const std::function<bool(const QString &)> &taken)
{
    QString free = wanted;
    for (int n = 2; taken(free); ++n)
        free = wanted + u'-' + QString::number(n);
    return free;
}

} // namespace FakturNumbers
