#include "pelanggan_store.h"

#include "database/db_error.h"
#include "database/row_values.h"
#include "formats/rupiah.h"
#include "repositories/base/money.h"
#include "services/app_registry.h"

#include <algorithm>
#include <cmath>

namespace PelangganStore {

DatabaseSource source()
{
    return AppRegistry::storedEngine() == QLatin1String("mysql") ? mysqlDatabaseSource() : localDatabaseSource();
}

RowTable daftar(Database &d)
{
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

QList<int> cari(const RowTable &rows, const QString &text)
{
    const QString q = text.toLower();
    const int nama = rows.columnIndex(QStringLiteral("nama"));
    const int hp = rows.columnIndex(QStringLiteral("no_hp"));
    QList<int> out;
    out.reserve(rows.rowCount());
    for (int i = 0; i < rows.rowCount(); ++i) {
        if (q.isEmpty() || rows.cell(i, nama).toString().toLower().contains(q)
            || rows.cell(i, hp).toString().toLower().contains(q))
            out << i;
    }
    return out;
}

double saldoOf(const RowTable &rows, int row)
{
    bool ok = false;
    const double v = rows.value(row, QStringLiteral("saldo_tabungan")).toString().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

QList<int> cariTabungan(const RowTable &rows, const QString &query, bool onlyWithSaldo)
{
    const QString q = query.trimmed().toLower();
    const int nama = rows.columnIndex(QStringLiteral("nama"));
    const int hp = rows.columnIndex(QStringLiteral("no_hp"));
    QList<int> out;
    QList<double> saldo(rows.rowCount());
    for (int i = 0; i < rows.rowCount(); ++i) {
        saldo[i] = saldoOf(rows, i);
        if (onlyWithSaldo && saldo[i] <= 0)
            continue;
        if (q.isEmpty() || rows.cell(i, nama).toString().toLower().contains(q)
            || rows.cell(i, hp).toString().toLower().contains(q))
            out << i;
    }
    std::stable_sort(out.begin(), out.end(), [&](int a, int b) {
        if (saldo[a] != saldo[b])
            return saldo[a] > saldo[b];
        return rows.cell(a, nama).toString() < rows.cell(b, nama).toString();
    });
    return out;
}

double parseNominal(const QString &text)
{
    QString digits;
    for (QChar c : text) {
        if (c >= u'0' && c <= u'9')
            digits += c;
    }
    return digits.isEmpty() ? 0.0 : digits.toDouble();
}

qint64 semuaSaldo(double balance)
{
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
