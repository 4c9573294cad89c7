/*
 * Turns contract rows into what the screens show. state() and dueTime() are the base: the
 * counters, tabs and badge all read a contract through them, so a null status means "aktif" and a
 * blank or unreadable due time means none in each place. The moment is passed in as `now`; callers
 * that want counters, tabs and badges to agree should pass the same value to all of them. The text
 * functions at the end format single values and lines, and the reminder messages use them too.
 */
#include "sewa_status.h"

#include "database/row_values.h"
#include "formats/iso_date.h"
#include "formats/rupiah.h"
#include "formats/shown_date.h"
#include "sewa_contract.h"

#include <QLocale>

namespace SewaStatus {

namespace {

QString text(const Row &row, const char *key)
{
    const QVariant v = row.value(QLatin1String(key));
    return v.isNull() ? QString() : v.toString();
}

// In milliseconds, to match QDateTime::msecsTo().
constexpr qint64 kMinute = 60 * 1000;
constexpr qint64 kHour = 60 * kMinute;
constexpr qint64 kDay = 24 * kHour;

} // namespace

QString state(const Row &contract)
{
    const QVariant v = contract.value(QStringLiteral("status_sewa"));
    return v.isNull() ? QStringLiteral("aktif") : v.toString();
}

bool isAktif(const Row &contract)
{
    return state(contract) == QLatin1String("aktif");
}

std::optional<QDateTime> dueTime(const Row &contract)
{
    const QString raw = text(contract, "waktu_kembali_rencana");
    if (raw.trimmed().isEmpty())
        return std::nullopt;
    const QDateTime due = IsoDate::parse(raw);
    if (!due.isValid())
        return std::nullopt;
    return due;
}

Counts count(const Rows &contracts, const QDateTime &now)
{
    Counts c;
    for (const Row &row : contracts) {
        if (!isAktif(row))
            continue;
        ++c.aktif;
        const std::optional<QDateTime> due = dueTime(row);
        if (!due)
            continue;
        // The two counters exclude each other: at 10:00 a contract due at 09:00 the same day is
        // overdue and not "due today", while one due exactly now is still due today. A contract
        // without a due time counts only as active.
        if (*due < now)
            ++c.terlambat;
        else if (due->date() == now.date())
            ++c.tempoHariIni;
    }
    return c;
}

bool inTab(const Row &contract, int tab, const QDateTime &now)
{
    const QString s = state(contract);
    switch (tab) {
    case TabAktif:
        return s == QLatin1String("aktif");
    // Holds the overdue contracts and those due today together, that is the sum of `terlambat` and
    // `tempoHariIni` from count(). They stay listed under TabAktif as well. A state other than
    // "aktif" or "selesai" is in no tab.
    case TabJatuhTempo: {
        if (s != QLatin1String("aktif"))
            return false;
        const std::optional<QDateTime> due = dueTime(contract);
        return due && (*due < now || due->date() == now.date());
    }
    case TabSelesai:
        return s == QLatin1String("selesai");
    default:
        return false;
    }
}

bool matchesSearch(const Row &contract, const QString &query)
{
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return true;
    // The contract's own fields are tried first, so the item lines are extracted only when none of
    // these contains the query.
    for (const char *key : { "nama", "no_hp", "no_faktur", "detail_jaminan" }) {
        if (text(contract, key).toLower().contains(q))
            return true;
    }
    for (const Row &line : SewaContract::extractItems(contract)) {
        if (text(line, "nama_produk").toLower().contains(q))
            return true;
    }
    return false;
}

// The result holds indexes, not rows, so it is valid only for this very list; after the contracts
// are reloaded or sorted it has to be computed again.
QList<int> filtered(const Rows &contracts, int tab, const QString &query, const QDateTime &now)
{
    QList<int> out;
    for (int i = 0; i < contracts.size(); ++i) {
        if (inTab(contracts.at(i), tab, now) && matchesSearch(contracts.at(i), query))
            out.append(i);
    }
    return out;
}

Badge deadlineBadge(const Row &contract, const QDateTime &now)
{
    // Tested before the due time, otherwise a returned contract with a past due time would show as
    // overdue.
    if (state(contract) == QLatin1String("selesai"))
        return { QStringLiteral("SELESAI DIKEMBALIKAN"), QColor(0x38, 0x8E, 0x3C), QColor(0xE8, 0xF5, 0xE9),
            QStringLiteral("check_circle") };
    const std::optional<QDateTime> due = dueTime(contract);
    if (!due)
        return { QStringLiteral("SEDANG DISEWA"), QColor(0x19, 0x76, 0xD2), QColor(0xE3, 0xF2, 0xFD),
            QStringLiteral("schedule") };
    const qint64 late = due->msecsTo(now);
    // Exactly at the due time `late` is 0, so the contract falls through to the "due today" badge
    // with 0j 0m left.
    if (late > 0) {
        const QColor red(0xD3, 0x2F, 0x2F);
        const QColor redBg(0xFF, 0xEB, 0xEE);
        const qint64 hours = late / kHour;
        // Minutes within the current hour: 95 minutes late give hours 1 and minutes 35. From a
        // full day on the label switches to days and hours, so 30 hours read "1 HARI 6 JAM".
        const qint64 minutes = (late / kMinute) % 60;
        QString label;
        if (late < kDay) {
            label = hours > 0 ? QStringLiteral("TERLAMBAT %1 JAM %2 MNT").arg(hours).arg(minutes)
                              : QStringLiteral("TERLAMBAT %1 MNT").arg(minutes);
        } else {
            label = QStringLiteral("TERLAMBAT %1 HARI %2 JAM").arg(late / kDay).arg(hours % 24);
        }
        return { label, red, redBg, QStringLiteral("warning") };
    }
    // Cannot be negative here, since a passed due time has returned above. At 10:00 a due time of
    // 15:30 the same day shows "5j 30m".
    const qint64 left = now.msecsTo(*due);
    if (due->date() == now.date())
        return { QStringLiteral("JATUH TEMPO HARI INI (%1j %2m lagi)").arg(left / kHour).arg((left / kMinute) % 60),
            QColor(0xEF, 0x6C, 0x00), QColor(0xFF, 0xF3, 0xE0), QStringLiteral("notifications_active") };
    // Days are spans of 24 hours, not calendar days: at 23:00 a due time of 09:00 the next morning
    // shows "0 Hari 10 Jam".
    return { QStringLiteral("SISA WAKTU: %1 Hari %2 Jam").arg(left / kDay).arg((left / kHour) % 24),
        QColor(0x30, 0x3F, 0x9F), QColor(0xE8, 0xEA, 0xF6), QStringLiteral("timelapse") };
}

double sisaBayar(const Row &contract)
{
    const double own = rowval::textform::real(contract.value(QStringLiteral("total")))
        - rowval::textform::real(contract.value(QStringLiteral("bayar")));
    // The contract's own rest is floored before the extension balance is added, so overpaying the
    // contract does not reduce what the extensions still owe. The second threshold then drops a
    // tiny remainder of the sum.
    const double sisa
        = (own > 0.1 ? own : 0.0) + rowval::textform::real(contract.value(QStringLiteral("sisa_perpanjangan")));
    return sisa > 0.1 ? sisa : 0.0;
}

QString formatDateTime(const QVariant &value)
{
    const QString raw = value.isNull() ? QString() : value.toString();
    if (raw.trimmed().isEmpty())
        return QStringLiteral("-");
    // A value that cannot be parsed is shown as stored, so the user still sees what the row holds.
    const QDateTime dt = IsoDate::parse(raw);
    if (!dt.isValid())
        return raw;
    return ShownDate::locale().toString(dt, QStringLiteral("dd MMM yyyy, HH:mm"));
}

QString rupiah(const QVariant &value)
{
    return Rupiah::format(rowval::textform::real(value));
}

QString storedNumber(const QVariant &value, const QString &fallback)
{
    if (value.isNull())
        return fallback;
    // Depends on the variant's type, not on its value: a 3 held as a double goes through
    // Rupiah::quantity(), while a 3 held as an integer or as text is shown by toString().
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return Rupiah::quantity(value.toDouble());
    return value.toString();
}

QString lineText(const Row &line)
{
    const QVariant jumlah = line.value(QStringLiteral("jumlah"));
    const QString qty = jumlah.isNull() ? QStringLiteral("1") : Rupiah::quantity(rowval::textform::real(jumlah));
    const QVariant satuan = line.value(QStringLiteral("satuan"));
    const QVariant satuanDurasi = line.value(QStringLiteral("satuan_durasi"));
    // The period an extension added counts: the unit is out that long.
    const double extended = rowval::textform::real(line.value(QStringLiteral("durasi_perpanjangan")));
    // With an extension the two periods are added, so 3 plus 2 shows as a duration of 5. Without
    // one the stored value keeps its own form, and a missing duration shows as "1".
    const QString durasi = extended > 0
        ? Rupiah::quantity(rowval::textform::real(line.value(QStringLiteral("durasi_sewa"))) + extended)
        : storedNumber(line.value(QStringLiteral("durasi_sewa")), QStringLiteral("1"));
    return text(line, "nama_produk") + QStringLiteral(" (") + qty + QLatin1Char(' ')
        + (satuan.isNull() ? QStringLiteral("Unit") : satuan.toString()) + QStringLiteral(" \u00D7 ") + durasi
        + QLatin1Char(' ') + (satuanDurasi.isNull() ? QStringLiteral("Hari") : satuanDurasi.toString())
        + QLatin1Char(')');
}

Rows rentalLines(const Row &contract)
{
    Rows out;
    for (const Row &line : SewaContract::extractItems(contract)) {
        // Sold items in the same contract are dropped here, which keeps them out of the reminder's
        // unit list and tariff.
        if (rowval::textform::integer(line.value(QStringLiteral("is_sewa"))) == 1)
            out.append(line);
    }
    return out;
}

} // namespace SewaStatus
