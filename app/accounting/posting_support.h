#pragma once

#include "database/database.h"
#include "database/db_error.h"
#include "database/row_values.h"
#include "formats/text_key.h"
#include "repositories/base/base_akuntansi_repository.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>
#include <type_traits>
#include <vector>

class SqliteDatabase;

// A rental return stores its fine and extra charge as a payment carried by the
// contract itself; the fine voucher books that money, so it is neither a
// settled receivable nor part of the sale's later instalments.
#define RENTAL_RETURN_CHARGE_OF(t) t ".id_penjualan_bayar = " t ".id_penjualan"
#define RENTAL_RETURN_CHARGE "id_penjualan_bayar = id_penjualan"
#define NOT_RENTAL_RETURN_CHARGE "(id_penjualan_bayar IS NULL OR id_penjualan_bayar <> id_penjualan)"

// What the posting of each source and the rental-fine voucher share: the
// chart of one run, the voucher being built and written, the dates and the
// lists of source rows not posted yet.
namespace posting {

using rowval::textform::integer;
using rowval::textform::real;

QString text(const Row &r, const char *k, const QString &fallback = {});
// An amount as the text rule reads it, without the trip through text for
// the numbers a query already hands over as numbers.
double number(const QVariant &v);
double limited(double v, double upper);

// The accounts of one run by code; a code that is not there fails the run
// rather than putting a line on some other account.
class Chart {
public:
    explicit Chart(const QList<CoaModel> &accounts)
    {
        for (const CoaModel &a : accounts)
            m_byCode.insert(a.kodeAkun, a);
    }
    const CoaModel &get(const QString &code) const
    {
        const auto it = m_byCode.constFind(code);
        if (it == m_byCode.constEnd() || !it->id)
            throw DbError(QStringLiteral("Akun ") + code + QStringLiteral(" tidak ditemukan"));
        return *it;
    }

private:
    QHash<QString, CoaModel> m_byCode;
};

struct Voucher {
    JurnalModel header;
    QList<JurnalDetailModel> lines;

    void add(const CoaModel &account, double debit, double kredit, const QString &note)
    {
        if (debit <= 0 && kredit <= 0)
            return;
        JurnalDetailModel l;
        l.idCoa = account.id.value_or(0);
        l.kodeAkun = account.kodeAkun;
        l.namaAkun = account.namaAkun;
        l.debit = debit;
        l.kredit = kredit;
        l.catatan = note;
        lines.append(l);
        header.totalDebit += debit;
        header.totalKredit += kredit;
    }
};

// Writes a voucher and its lines on the open batch: fixed statements, no
// savepoint of its own (the batch is the unit that rolls back). On the local
// file they go straight to SQLite: binding through Qt cost more than the
// writing itself.
void writeVoucher(Database &db, SqliteDatabase *file, const Voucher &v, const QString &createdAt);
// `created_at` is set by the writer.
Voucher voucher(const QString &number, const QString &date, const QString &tipe, qint64 id, const QString &desc);
// The journal date of a source row; nullopt (with a diagnostic) for a date
// that does not parse, so the row is never booked on the wrong day.
std::optional<QString> journalDate(const Row &r, const char *column, const QString &what, qint64 id);
// Ids of a source query, ascending; ids below 1 are never posted.
std::vector<qint64> idsOf(const RowTable &t);
// The source rows of one kind that have no voucher of `tipe` yet, whatever
// their id and whenever they were committed, ascending.
std::vector<qint64> unposted(Database &db, const char *tipe, const QString &sourceIds, const QVariantList &args = {});

// Calls `each` with the ids as SQL lists of at most a thousand numbers. The
// numbers were read as integers, so they go into the text as digits.
template<typename Each> void inLists(const std::vector<qint64> &ids, Each &&each)
{
    constexpr size_t kList = 1000;
    for (size_t from = 0; from < ids.size(); from += kList) {
        QString list;
        const size_t to = std::min(ids.size(), from + kList);
        for (size_t i = from; i < to; ++i) {
            if (i > from)
                list += u',';
            list += QString::number(ids[i]);
        }
        each(list);
    }
}

// Journal type of the vouchers of sale and purchase returns.
inline constexpr const char *kReturTipe = "RETUR";
// A rental fine's money taken at a return on a later day than the rental.
inline constexpr const char *kDendaKasTipe = "DENDA_SEWA_KAS";
// Journal type of stock counts and consignment goods given back.
inline constexpr const char *kStockTipe = "PERSEDIAAN";

QString notPosted(const char *alias, const char *tipe, const char *column = "id");

// Every source row of one kind that has no voucher yet, in id order, with
// its id. `rows` reads the rows of a list of ids (%1) from the table aliased
// `alias`, ending in its WHERE clause.
// `beforeList` (when given) sees each list of ids before its rows.
template<typename Each, typename BeforeList = std::nullptr_t>
void forEachUnposted(Database &db, const char *tipe, const QString &sourceIds, const QVariantList &args,
    const char *alias, const QString &rows, Each &&each, BeforeList &&beforeList = nullptr)
{
    inLists(unposted(db, tipe, sourceIds, args), [&](const QString &list) {
        if constexpr (!std::is_null_pointer_v<std::decay_t<BeforeList>>)
            beforeList(list);
        for (const Row &r : db.query(rows.arg(list) + QStringLiteral(" AND ") + notPosted(alias, tipe)
                 + QStringLiteral(" ORDER BY ") + QLatin1String(alias) + QStringLiteral(".id")))
            each(r, integer(r.value(key("id"))));
    });
}

// The amount and journal date of a source row, or nullopt for a row that
// waits: an amount not above 0 or a date that does not read.
struct Posting {
    double amount;
    QString date;
};
std::optional<Posting> postingOf(const Row &r, qint64 id, const char *amountColumn, const QString &what);

} // namespace posting
