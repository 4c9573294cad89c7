/*
 * Stores the chart of accounts (coa) and the journal (jurnal with its jurnal_detail lines), and
 * sums those lines into ledgers and balances. Filters are built as SQL text with placeholders, and
 * the arguments are appended in the same order, so text and arguments must grow together. End
 * dates pass through PeriodBounds, which gives the bound and tells whether it is inclusive. The
 * opening balance takes dates strictly before a day and the ledger starts on its start day, so the
 * two join without a gap or an overlap.
 */
#include "sql_akuntansi_repository.h"

#include "database/row_values.h"
#include "formats/iso_date.h"
#include "repositories/base/repository_support.h"
#include "repositories/dao/figure.h"
#include "repositories/dao/period_bounds.h"

namespace {

// The type filter is dropped for an empty type as well as for SEMUA, for accounts and vouchers
// alike.
bool anyType(const QString &tipe)
{
    return tipe.isEmpty() || tipe == QLatin1String("SEMUA");
}

} // namespace

SqlAkuntansiRepository::SqlAkuntansiRepository(DatabaseSource source)
    : m_source(std::move(source))
{
}

QList<CoaModel> SqlAkuntansiRepository::getAllCoa(const QString &tipe, const QString &searchQuery)
{
    Database &db = m_source();
    QStringList where;
    QVariantList args;
    if (!anyType(tipe)) {
        where.append(QStringLiteral("tipe = ?"));
        args.append(tipe);
    }
    const QString search = searchQuery.trimmed();
    if (!search.isEmpty()) {
        // The parentheses hold the OR together when it is joined to the type filter by AND;
        // without them a match on the name would bring in accounts of other types. The pattern is
        // bound twice, once for the code and once for the name.
        const QString pattern = repo::containsPattern(search);
        where.append(u'(' + repo::likeClause(db, QStringLiteral("kode_akun")) + QStringLiteral(" OR ")
            + repo::likeClause(db, QStringLiteral("nama_akun")) + u')');
        args << pattern << pattern;
    }
    QString sql = QStringLiteral("SELECT * FROM coa");
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY kode_akun ASC");
    QList<CoaModel> list;
    for (const Row &r : db.query(sql, args))
        list.append(CoaModel::fromMap(r));
    return list;
}

std::optional<CoaModel> SqlAkuntansiRepository::getCoaById(qint64 id)
{
    const std::optional<Row> r = m_source().queryOne(QStringLiteral("SELECT * FROM coa WHERE id = ?"), { id });
    if (!r)
        return std::nullopt;
    return CoaModel::fromMap(*r);
}

qint64 SqlAkuntansiRepository::insertCoa(const CoaModel &account)
{
    Database &db = m_source();
    // A second account under a code must not take over the first one's lines
    // and system flag: the code is refused instead.
    if (db.queryOne(QStringLiteral("SELECT id FROM coa WHERE kode_akun = ?"), { account.kodeAkun }))
        throw DbError(QStringLiteral("Kode akun sudah dipakai"));
    QVariantMap row = account.toMap();
    // The database assigns the id, so one carried by the model is dropped. A creation time the
    // model already has is kept.
    row.remove(QStringLiteral("id"));
    if (!account.createdAt)
        row.insert(QStringLiteral("created_at"), IsoDate::now());
    return db.insert(QStringLiteral("coa"), row);
}

// Refuses a system account first, then one that journal lines refer to, so no line loses its
// account. An id that is not in the table passes both checks and the final delete matches no row.
int SqlAkuntansiRepository::deleteCoa(qint64 id)
{
    Database &db = m_source();
    const std::optional<CoaModel> account = getCoaById(id);
    if (account && account->isSystem == 1)
        throw DbError(QStringLiteral("Akun sistem default tidak boleh dihapus."));
    const qint64 lines = rowval::textform::integer(
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM jurnal_detail WHERE id_coa = ?"), { id }));
    if (lines > 0)
        throw DbError(QStringLiteral("Akun tidak dapat dihapus karena sudah memiliki riwayat mutasi transaksi."));
    return db.remove(QStringLiteral("coa"), QStringLiteral("id = ?"), { id });
}

// Reads the vouchers with one query and then the lines of each voucher with another, so `limit`
// also bounds the number of statements: a limit of 50 means at most 51.
QList<JurnalModel> SqlAkuntansiRepository::getJurnalList(
    const QString &startDate, const QString &endDate, const QString &tipe, int limit)
{
    Database &db = m_source();
    QStringList where;
    QVariantList args;
    if (!startDate.isEmpty()) {
        where.append(QStringLiteral("tanggal >= ?"));
        args.append(startDate);
    }
    if (!endDate.isEmpty()) {
        // The comparison has to follow the kind of bound. With an exclusive bound, <= would also
        // take vouchers dated exactly on it, which lie after the period.
        const PeriodBounds b = PeriodBounds::of(QString(), endDate);
        where.append(b.upperInclusive() ? QStringLiteral("tanggal <= ?") : QStringLiteral("tanggal < ?"));
        args.append(b.upper());
    }
    if (!anyType(tipe)) {
        where.append(QStringLiteral("tipe_referensi = ?"));
        args.append(tipe);
    }
    QString sql = QStringLiteral("SELECT * FROM jurnal");
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    // A negative limit becomes 0 and gives an empty list. The id settles the order of vouchers
    // with the same date, so the cut falls at the same place on each call.
    sql += QStringLiteral(" ORDER BY tanggal DESC, id DESC LIMIT ") + QString::number(qMax(0, limit));
    QList<JurnalModel> list;
    for (const Row &r : db.query(sql, args)) {
        QList<JurnalDetailModel> lines;
        const qint64 id = rowval::textform::integer(r.value(QStringLiteral("id")));
        for (const Row &l :
            db.query(QStringLiteral("SELECT * FROM jurnal_detail WHERE id_jurnal = ? ORDER BY id"), { id }))
            lines.append(JurnalDetailModel::fromMap(l));
        list.append(JurnalModel::fromMap(r, lines));
    }
    return list;
}

qint64 SqlAkuntansiRepository::insertJurnal(const JurnalModel &jurnal, const QList<JurnalDetailModel> &details)
{
    Database &db = m_source();
    // Voucher and lines are written in one transaction, so a line that fails does not leave a
    // voucher with part of its lines.
    return db.transaction([&] {
        const qint64 id = db.insert(QStringLiteral("jurnal"), jurnal.toMap());
        for (const JurnalDetailModel &line : details) {
            QVariantMap row = line.toMap();
            // The line gets a new id and the id of the voucher just inserted, whatever the model
            // held for either.
            row.remove(QStringLiteral("id"));
            row.insert(QStringLiteral("id_jurnal"), id);
            db.insert(QStringLiteral("jurnal_detail"), row);
        }
        return id;
    });
}

// A source document is known by type and id together: id 5 under one type says nothing about id 5
// under another.
bool SqlAkuntansiRepository::isReferensiJurnalExists(const QString &tipeReferensi, qint64 idReferensi)
{
    return m_source()
        .queryOne(QStringLiteral("SELECT id FROM jurnal WHERE tipe_referensi = ? AND id_referensi = ? LIMIT 1"),
            { tipeReferensi, idReferensi })
        .has_value();
}

BaseAkuntansiRepository::SaldoAwal SqlAkuntansiRepository::getSaldoAwalCoa(qint64 idCoa, const QString &date)
{
    Database &db = m_source();
    // A period from the first voucher on has no opening; asking the date
    // index saves reading every line of the account.
    if (!db.queryOne(QStringLiteral("SELECT 1 FROM jurnal WHERE tanggal < ? LIMIT 1"), { date }))
        return {};
    // A sum without GROUP BY gives one row even when the account has no earlier line; both sums
    // are NULL then. A line dated on `date` itself belongs to the period and is left out.
    const std::optional<Row> r
        = db.queryOne(QStringLiteral("SELECT SUM(d.debit) AS debit, SUM(d.kredit) AS kredit FROM jurnal_detail d "
                                     "JOIN jurnal j ON j.id = d.id_jurnal WHERE d.id_coa = ? AND j.tanggal < ?"),
            { idCoa, date });
    SaldoAwal s;
    if (r) {
        s.debit = rowval::textform::real(r->value(QStringLiteral("debit")));
        s.kredit = rowval::textform::real(r->value(QStringLiteral("kredit")));
    }
    return s;
}

namespace {

// Journal dates from the start up to and including the end; either may be empty.
void dateRange(const QString &alias, const QString &startDate, const QString &endDate, QString &sql, QVariantList &args)
{
    // The added conditions start with AND, so the statement must already have its WHERE. Their
    // arguments go behind those already in the list.
    if (!startDate.isEmpty()) {
        sql += QStringLiteral(" AND ") + alias + QStringLiteral(".tanggal >= ?");
        args.append(startDate);
    }
    if (!endDate.isEmpty()) {
        const PeriodBounds b = PeriodBounds::of(QString(), endDate);
        sql += QStringLiteral(" AND ") + alias
            + (b.upperInclusive() ? QStringLiteral(".tanggal <= ?") : QStringLiteral(".tanggal < ?"));
        args.append(b.upper());
    }
}

// Both ledger readers take their statement from here, so they select the same lines; they differ
// in who sorts them and in the extra column.
QString mutasiSql(
    qint64 idCoa, const QString &endDate, const QString &startDate, QVariantList &args, bool ordered = true)
{
    QString sql = QStringLiteral(
        "SELECT j.id AS id_jurnal, j.no_jurnal, j.tanggal, j.tipe_referensi, j.keterangan AS keterangan_jurnal, "
        "d.id AS id_detail, d.debit, d.kredit, d.catatan");
    // The table form makes room for the running balance the ledger fills in:
    // adding a column to a filled table moves every row.
    if (!ordered)
        sql += QStringLiteral(", NULL AS saldo_berjalan");
    sql += QStringLiteral(" FROM jurnal_detail d JOIN jurnal j ON j.id = d.id_jurnal WHERE d.id_coa = ?");
    // This replaces whatever the list held: the account must be the first argument, as its
    // placeholder comes before those of the dates.
    args = { idCoa };
    dateRange(QStringLiteral("j"), startDate, endDate, sql, args);
    if (ordered)
        sql += QStringLiteral(" ORDER BY j.tanggal ASC, j.id ASC, d.id ASC");
    return sql;
}

} // namespace

// Gives the lines by date, then voucher, then line, the order in which a running balance can be
// added up from top to bottom.
Rows SqlAkuntansiRepository::getBukuBesarMutasi(qint64 idCoa, const QString &endDate, const QString &startDate)
{
    QVariantList args;
    const QString sql = mutasiSql(idCoa, endDate, startDate, args);
    Rows rows = m_source().query(sql, args);
    Figure::shape(rows,
        { { "id_jurnal", Figure::Kind::Integer }, { "id_detail", Figure::Kind::Integer },
            { "debit", Figure::Kind::Real }, { "kredit", Figure::Kind::Real } });
    return rows;
}

RowTable SqlAkuntansiRepository::getBukuBesarMutasiTable(qint64 idCoa, const QString &endDate, const QString &startDate)
{
    QVariantList args;
    // Sorting a year of wide rows costs the database more than the reading;
    // the table sorts the same keys in place.
    const QString sql = mutasiSql(idCoa, endDate, startDate, args, false);
    RowTable table = m_source().queryTable(sql, args);
    // The ids are shaped as integers before they serve as sort keys below; compared as text, 10
    // would come before 9.
    Figure::shape(table,
        { { "id_jurnal", Figure::Kind::Integer }, { "id_detail", Figure::Kind::Integer },
            { "debit", Figure::Kind::Real }, { "kredit", Figure::Kind::Real } });
    if (table.rowCount() > 1) {
        // These keys repeat the ORDER BY of mutasiSql(). Both must change together, or the two
        // ledger forms would list the same lines in different orders.
        table.sortRows({ table.columnIndex(QStringLiteral("tanggal")), table.columnIndex(QStringLiteral("id_jurnal")),
            table.columnIndex(QStringLiteral("id_detail")) });
    }
    return table;
}

// Sums debit and credit for each account over the range, where an empty date leaves that side
// open. An account without lines in the range is missing from the result, so a caller must read a
// missing key as no movement.
QHash<qint64, BaseAkuntansiRepository::SaldoAwal> SqlAkuntansiRepository::getSaldoPerCoa(
    const QString &endDate, const QString &startDate)
{
    Database &db = m_source();
    struct Counted {
        SaldoAwal sums;
        qint64 lines = 0;
    };
    // An empty condition selects the form without the join. A condition may name the alias j,
    // which exists in the joined form alone.
    auto sums = [&db](const QString &where, const QVariantList &args) {
        QString sql = where.isEmpty()
            ? QStringLiteral("SELECT d.id_coa, SUM(d.debit) AS debit, SUM(d.kredit) AS kredit, COUNT(*) AS n "
                             "FROM jurnal_detail d")
            : QStringLiteral(
                  "SELECT d.id_coa, SUM(d.debit) AS debit, SUM(d.kredit) AS kredit, COUNT(*) AS n FROM jurnal j "
                  "JOIN jurnal_detail d ON d.id_jurnal = j.id WHERE ")
                + where;
        sql += QStringLiteral(" GROUP BY d.id_coa");
        QHash<qint64, Counted> out;
        for (const Row &r : db.query(sql, args)) {
            Counted s;
            s.sums.debit = rowval::textform::real(r.value(QStringLiteral("debit")));
            s.sums.kredit = rowval::textform::real(r.value(QStringLiteral("kredit")));
            s.lines = rowval::textform::integer(r.value(QStringLiteral("n")));
            out.insert(rowval::textform::integer(r.value(QStringLiteral("id_coa"))), s);
        }
        return out;
    };
    // Needs a condition that is not empty, since the text ends in WHERE. The caller below tests
    // outside.isEmpty() first, so an open range never gets here.
    auto count = [&db](const QString &where, const QVariantList &args) {
        return rowval::textform::integer(
            db.scalar(QStringLiteral("SELECT COUNT(*) FROM jurnal j WHERE ") + where, args));
    };
    // The vouchers outside the range: before the start, after the end.
    QStringList outside;
    QVariantList outsideArgs;
    // The inside conditions are the exact opposites of the outside ones. For days 5 to 10, outside
    // is before 5 or after 10, and inside is from 5 on and up to 10. An outside test that missed a
    // voucher would let the unjoined sum count it.
    QStringList inside;
    QVariantList insideArgs;
    if (!startDate.isEmpty()) {
        outside << QStringLiteral("j.tanggal < ?");
        outsideArgs << startDate;
        inside << QStringLiteral("j.tanggal >= ?");
        insideArgs << startDate;
    }
    if (!endDate.isEmpty()) {
        const PeriodBounds b = PeriodBounds::of(QString(), endDate);
        outside << (b.upperInclusive() ? QStringLiteral("j.tanggal > ?") : QStringLiteral("j.tanggal >= ?"));
        outsideArgs << b.upper();
        inside << (b.upperInclusive() ? QStringLiteral("j.tanggal <= ?") : QStringLiteral("j.tanggal < ?"));
        insideArgs << b.upper();
    }
    // Being past one end is enough to lie outside, hence OR; lying inside takes both conditions,
    // hence AND.
    const QString outsideWhere = outside.join(QStringLiteral(" OR "));
    const QString insideWhere = inside.join(QStringLiteral(" AND "));
    // A range that holds the whole journal (a statement up to today) is
    // summed in one pass over the lines, without the join. Sums are never
    // taken apart by subtraction: the figures stay exactly as summed.
    const bool everything = outside.isEmpty() || count(outsideWhere, outsideArgs) == 0;
    // With 100 vouchers and none outside, the lines are summed directly; a single voucher outside
    // is enough to switch to the joined sum.
    const QHash<qint64, Counted> counted = everything ? sums(QString(), {}) : sums(insideWhere, insideArgs);
    QHash<qint64, SaldoAwal> result;
    for (auto it = counted.cbegin(); it != counted.cend(); ++it) {
        // An account whose lines all lie outside has none in the range.
        if (it->lines > 0)
            result.insert(it.key(), it->sums);
    }
    return result;
}
