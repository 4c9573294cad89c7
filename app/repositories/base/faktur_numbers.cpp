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
    const QString high = prefix + u'0'; // '0' follows '/': the range holds exactly "prefix/…"
    const QString pattern = SqlDialect::likeEscape(low) + u'%';
    // FOR UPDATE holds the prefix's highest number in the invoice-number
    // index and the gap after it until the storing transaction ends: a second
    // device numbering the same prefix waits for this number to be taken,
    // and no other row is held (a read along the table's end would hold
    // every sale it passed on its way to the prefix's newest one).
    const QString lock = d.transactionDepth() > 0 ? QStringLiteral(" FOR UPDATE") : QString();
    // As on the local file: the greatest number in text order, whose
    // successor of the same width is free; past 99999 the numbers after it
    // are looked up; otherwise the numeric maximum over the prefix.
    const QVariant top = d.scalar(QStringLiteral("SELECT no_faktur FROM ") + t
            + QStringLiteral(" WHERE no_faktur >= ? AND no_faktur < ? ORDER BY no_faktur DESC LIMIT 1") + lock,
        { low, high });
    if (top.isNull())
        return 1;
    const QString tail = top.toString().mid(low.size());
    if (Digits::allAscii(tail) && tail.size() >= 5) {
        const qint64 next = tail.toLongLong() + 1;
        if (padded(next).size() == tail.size())
            return int(next);
        return int(firstFreeAfter(d, t, low, next - 1, lock));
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
