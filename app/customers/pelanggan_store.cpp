/*
 * Reads the customers with their balances, filters them in memory, and deletes one only when
 * nothing is held or owed. SearchIndex::of turns a table into parallel lists, which cari and
 * cariTabungan scan to return row numbers. Those numbers, and the index itself, fit only the table
 * they came from. The overloads that take a table build a new index on each call.
 */
#include "pelanggan_store.h"

#include "database/db_error.h"
#include "database/row_values.h"
#include "formats/rupiah.h"
#include "formats/typed_number.h"
#include "repositories/base/money.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace PelangganStore {

RowTable daftar(Database &d)
{
    // Each points table is summed per customer before it is joined. Joining the raw rows would
    // pair each incoming row with each outgoing one: two in and three out would make six, counting
    // the incoming points three times.
    return d.queryTable(QStringLiteral(
        "SELECT k.*, COALESCE(pi.total, 0) - COALESCE(po.total, 0) AS poin FROM konsumen k "
        "LEFT JOIN (SELECT id_konsumen, SUM(jumlah_poin) AS total FROM poin_in GROUP BY id_konsumen) pi "
        "ON pi.id_konsumen = k.id "
        "LEFT JOIN (SELECT id_konsumen, SUM(jumlah_poin) AS total FROM poin_out GROUP BY id_konsumen) po "
        "ON po.id_konsumen = k.id ORDER BY k.id DESC"));
}

int jumlah(Database &d)
{
    return d.scalar(QStringLiteral("SELECT COUNT(*) FROM konsumen")).toInt();
}

SearchIndex SearchIndex::of(const RowTable &rows)
{
    SearchIndex index;
    const int nama = rows.columnIndex(QStringLiteral("nama"));
    const int hp = rows.columnIndex(QStringLiteral("no_hp"));
    const qsizetype n = rows.rowCount();
    index.nama.reserve(n);
    index.hp.reserve(n);
    index.saldo.reserve(n);
    // The names are also kept as written, because the tie-break below compares the original
    // characters and not the lower-case ones.
    QStringList names;
    names.reserve(n);
    for (int i = 0; i < n; ++i) {
        names << rows.cell(i, nama).toString();
        index.nama << names.last().toLower();
        index.hp << rows.cell(i, hp).toString().toLower();
        index.saldo << saldoOf(rows, i);
    }
    // bySaldo holds row numbers and is the only list that is sorted; the others stay in table
    // order. Balances 5, 9, 9 with names C, B, A give 2, 1, 0. Rows equal in both balance and name
    // keep their table order.
    index.bySaldo.resize(n);
    std::iota(index.bySaldo.begin(), index.bySaldo.end(), 0);
    std::stable_sort(index.bySaldo.begin(), index.bySaldo.end(), [&](int a, int b) {
        if (index.saldo[a] != index.saldo[b])
            return index.saldo[a] > index.saldo[b];
        return names[a] < names[b];
    });
    return index;
}

QList<int> cari(const SearchIndex &index, const QString &text)
{
    const QString q = text.toLower();
    QList<int> out;
    out.reserve(index.nama.size());
    for (int i = 0; i < index.nama.size(); ++i) {
        if (q.isEmpty() || index.nama[i].contains(q) || index.hp[i].contains(q))
            out << i;
    }
    return out;
}

QList<int> cariTabungan(const SearchIndex &index, const QString &query, bool onlyWithSaldo)
{
    const QString q = query.trimmed().toLower();
    QList<int> out;
    // Walking bySaldo gives the result in savings order, so nothing is sorted after filtering.
    for (int i : index.bySaldo) {
        if (onlyWithSaldo && index.saldo[i] <= 0)
            continue;
        if (q.isEmpty() || index.nama[i].contains(q) || index.hp[i].contains(q))
            out << i;
    }
    return out;
}

QList<int> cari(const RowTable &rows, const QString &text)
{
    return cari(SearchIndex::of(rows), text);
}

double saldoOf(const RowTable &rows, int row)
{
    // Text such as "nan" can convert to a double, hence the finite check. A NaN among the balances
    // would break the consistent ordering that the sort in SearchIndex::of relies on.
    bool ok = false;
    const double v = rows.value(row, QStringLiteral("saldo_tabungan")).toString().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

QList<int> cariTabungan(const RowTable &rows, const QString &query, bool onlyWithSaldo)
{
    return cariTabungan(SearchIndex::of(rows), query, onlyWithSaldo);
}

double parseNominal(const QString &text)
{
    // A typed zero and unreadable text both give 0, so a caller cannot tell them apart.
    return TypedNumber::rupiah(text).valueOr(0);
}

qint64 semuaSaldo(double balance)
{
    // The finite check comes first, since converting infinity or NaN to an integer is undefined.
    // 1500.75 gives 1500 and 0.4 gives 0.
    if (!std::isfinite(balance) || balance <= 0)
        return 0;
    return qint64(std::floor(balance));
}

void hapus(Database &d, qint64 id)
{
    d.transaction([&] {
        const Rows found = d.query(
            QStringLiteral("SELECT no_hp, saldo_tabungan FROM konsumen WHERE id = ?") + d.dialect().forUpdate(),
            { id });
        if (found.isEmpty())
            throw DbError(QStringLiteral("Data pelanggan tidak ditemukan."));
        const QString noHp = found.first().value(QStringLiteral("no_hp")).toString();
        const double saldo = rowval::numberOr(found.first().value(QStringLiteral("saldo_tabungan")));
        // Sales are matched by phone number, not by customer id. With an empty number the query is
        // skipped, because it would match sales recorded with an empty number and count their debt
        // against this customer.
        const double hutang = noHp.isEmpty()
            ? 0.0
            : rowval::numberOr(d.scalar(
                QStringLiteral("SELECT SUM(total - bayar) FROM penjualan WHERE no_hp = ? AND is_hutang = 1 AND ")
                    + Money::owedSql(),
                { noHp }));
        const qint64 poin
            = qint64(rowval::numberOr(d.scalar(QStringLiteral("SELECT COALESCE(SUM(jumlah_poin), 0) FROM poin_in "
                                                              "WHERE id_konsumen = ?"),
                  { id })))
            - qint64(rowval::numberOr(d.scalar(QStringLiteral("SELECT COALESCE(SUM(jumlah_poin), 0) FROM poin_out "
                                                              "WHERE id_konsumen = ?"),
                { id })));
        // All reasons are gathered before refusing, so one message names each balance that stands
        // in the way. A sum of 0 or below holds nothing back: 120 points in and 120 out allow the
        // deletion.
        QStringList held;
        if (saldo > 0)
            held << QStringLiteral("saldo tabungan ") + Rupiah::format(saldo);
        if (hutang > 0)
            held << QStringLiteral("hutang ") + Rupiah::format(hutang);
        if (poin > 0)
            held << QString::number(poin) + QStringLiteral(" poin");
        if (!held.isEmpty())
            throw DbError(QStringLiteral("Pelanggan tidak dapat dihapus karena masih memiliki ")
                + held.join(QStringLiteral(", ")) + QStringLiteral("."));
        // The server's foreign keys refuse the row while point movements name
        // it; they sum to nothing here, so they go with it there. The local
        // file keeps them.
        if (d.engine() == QLatin1String("mysql")) {
            d.remove(QStringLiteral("poin_out"), QStringLiteral("id_konsumen = ?"), { id });
            d.remove(QStringLiteral("poin_in"), QStringLiteral("id_konsumen = ?"), { id });
        }
        d.remove(QStringLiteral("konsumen"), QStringLiteral("id = ?"), { id });
    });
}

} // namespace PelangganStore
