#include "sql_kas_sesi_repository.h"

#include "cash_account.h"
#include "database/db_error.h"
#include "database/mysql_database.h"
#include "database/row_values.h"
#include "database/write_key.h"
#include "formats/iso_date.h"
#include "formats/rupiah.h"
#include "formats/text_key.h"
#include "shift_stamp.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

using namespace rowval;

namespace {

// The shift's money is the account's: the rows stamped with it, and the
// unstamped rows of its own till inside its window.
QList<CashMovement> movementsOf(Database &d, const KasSesi &session, qint64 id, const QString &end)
{
    return CashAccount::movements(d, CashFilter::shift(id, session.userId, session.waktuBuka, end));
}

QVariantMap listed(const CashMovement &m)
{
    return {
        { key("tipe"), m.tipe },
        { key("referensi"), m.referensi },
        { key("tanggal"), m.tanggal },
        { key("jenis_kas"), m.jenisKas },
        { key("masuk"), m.masuk },
        { key("keluar"), m.keluar },
        { key("keterangan"), m.keterangan },
    };
}

} // namespace

SqlKasSesiRepository::SqlKasSesiRepository(KasSesiDao dao)
    : m_dao(std::move(dao))
{
}

std::optional<KasSesi> SqlKasSesiRepository::withPayments(std::optional<KasSesi> session)
{
    if (session && session->id)
        session->pembayaran = m_dao.getSessionPayments(*session->id);
    return session;
}

std::optional<KasSesi> SqlKasSesiRepository::getActiveSession(qint64 userId)
{
    // The shift of this device's drawer: the same user may run another
    // shift at another till.
    return withPayments(m_dao.getActiveSession(userId, ShiftStamp::thisDevice()));
}

std::optional<KasSesi> SqlKasSesiRepository::openSessionOfDevice(const QString &kup)
{
    return m_dao.openSessionOfDevice(kup);
}

std::optional<qint64> SqlKasSesiRepository::clockSkewSeconds()
{
    Database &d = m_dao.database();
    if (!dynamic_cast<MysqlDatabase *>(&d))
        return std::nullopt;
    // Both clocks as seconds since the epoch, so the zones the PC and the
    // server are set to do not count; the PC's is taken halfway through the
    // round trip.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const double server = d.scalar(QStringLiteral("SELECT UNIX_TIMESTAMP(NOW(3))")).toDouble();
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    return qint64(std::llround((double(before + after) / 2000.0) - server));
}

std::optional<KasSesi> SqlKasSesiRepository::getSessionById(qint64 id)
{
    return withPayments(m_dao.getSessionById(id));
}

QList<KasSesi> SqlKasSesiRepository::getAllSessions(const QString &startDate, const QString &endDate)
{
    QList<KasSesi> list = m_dao.getAllSessions(startDate, endDate);
    const QHash<qint64, QList<KasSesiPembayaran>> payments = m_dao.getSessionPaymentsOf(startDate, endDate);
    for (KasSesi &s : list) {
        if (s.id)
            s.pembayaran = payments.value(*s.id);
    }
    return list;
}

qint64 SqlKasSesiRepository::openSession(const KasSesi &session, const QList<KasSesiPembayaran> &saldoAwal)
{
    Database &d = m_dao.database();
    // The session and its figure rows land together or not at all.
    return d.transaction([&] {
        KasSesi row = session;
        row.id.reset();
        row.waktuTutup.reset();
        if (!row.kup)
            row.kup = ShiftStamp::thisDevice();
        // One open shift per user and drawer: checked under the lock, so two
        // opens at once cannot both pass. A shift of an older version names
        // no drawer and holds every one.
        const QVariant open = d.scalar(QStringLiteral("SELECT id FROM kas_sesi WHERE user_id = ? AND status = 'OPEN' "
                                                      "AND (kup IS NULL OR kup = ?)")
                + d.dialect().forUpdate(),
            { session.userId, *row.kup });
        if (open.isValid() && !open.isNull())
            throw DbError(QStringLiteral("Masih ada sesi kas yang terbuka. Tutup sesi itu terlebih dahulu."));
        const qint64 id = m_dao.insertSession(row);
        for (const KasSesiPembayaran &p : saldoAwal) {
            KasSesiPembayaran figure;
            figure.idKasSesi = id;
            figure.jenisKas = p.jenisKas;
            figure.saldoAwal = p.saldoAwal;
            m_dao.insertSessionPayment(figure);
        }
        return id;
    });
}

void SqlKasSesiRepository::closeSession(
    qint64 id, const QList<KasSesiPembayaran> &saldoAkhir, const QString &keterangan, const QString &waktuTutup)
{
    Database &d = m_dao.database();
    d.transaction([&] {
        // A shift closes once: a second press (or a second PC) after the
        // first close went through stores nothing again.
        const auto session = d.queryOne(
            QStringLiteral("SELECT status, waktu_tutup FROM kas_sesi WHERE id = ?") + d.dialect().forUpdate(), { id });
        if (session && session->value(QStringLiteral("status")).toString() == QLatin1String("CLOSED"))
            throw AlreadyStored(QStringLiteral("Sesi ini sudah ditutup (")
                    + IsoDate::parse(session->value(QStringLiteral("waktu_tutup")).toString())
                          .toString(QStringLiteral("dd/MM/yyyy HH:mm"))
                    + QStringLiteral("), jadi tidak ditutup dua kali."),
                id, {});
        // The system's figures are worked out here, under the shift's lock,
        // from what is still stored: a sale deleted or money taken since the
        // page read them refuses the close, so a count typed against stale
        // figures is never stored as agreeing.
        const QList<KasSesiPembayaran> figures = checkedFigures(d, id, saldoAkhir, waktuTutup);
        m_dao.closeSession(id, waktuTutup, keterangan);
        for (const KasSesiPembayaran &p : figures) {
            // Matched by session and cash-type name; the figure's own id is
            // never trusted, and the opening float stays as it was stored.
            const int changed
                = d.exec(QStringLiteral("UPDATE kas_sesi_pembayaran SET saldo_akhir_sistem = ?, "
                                        "saldo_akhir_aktual = ?, selisih = ? WHERE id_kas_sesi = ? AND jenis_kas = ?"),
                       { p.saldoAkhirSistem, p.saldoAkhirAktual, p.selisih, id, p.jenisKas })
                      .rowsAffected;
            if (changed == 0) {
                // A cash type counted at closing that had no opening float.
                KasSesiPembayaran figure = p;
                figure.id.reset();
                figure.idKasSesi = id;
                m_dao.insertSessionPayment(figure);
            }
        }
        WriteKey::record(d, QStringLiteral("kas_sesi/tutup/") + QString::number(id), QStringLiteral("kas_sesi"), id);
    });
}

QList<KasSesiPembayaran> SqlKasSesiRepository::checkedFigures(
    Database &d, qint64 id, const QList<KasSesiPembayaran> &shown, const QString &waktuTutup)
{
    const std::optional<KasSesi> session = withPayments(m_dao.getSessionById(id));
    if (!session)
        throw DbError(QStringLiteral("Sesi kas tidak ditemukan."));
    QMap<QString, double> system;
    for (const KasSesiPembayaran &p : session->pembayaran.value_or(QList<KasSesiPembayaran>()))
        system[p.jenisKas] += p.saldoAwal;
    for (const auto &[name, amount] : CashAccount::balances(movementsOf(d, *session, id, waktuTutup)))
        system[name] += amount;
    QMap<QString, double> told;
    for (const KasSesiPembayaran &p : shown)
        told[p.jenisKas] = p.saldoAkhirSistem;
    QStringList changed;
    for (auto it = system.cbegin(); it != system.cend(); ++it) {
        const double was = told.value(it.key(), 0);
        if (qAbs(was - it.value()) >= 0.5)
            changed << it.key() + QStringLiteral(" ") + Rupiah::format(was) + QStringLiteral(" → ")
                    + Rupiah::format(it.value());
    }
    if (!changed.isEmpty())
        throw LimitRefused(QStringLiteral("Saldo sistem berubah sejak halaman ini dibuka (")
            + changed.join(QStringLiteral(", "))
            + QStringLiteral("). Sesi belum ditutup: periksa saldo yang baru lalu hitung lagi."));
    QList<KasSesiPembayaran> figures = shown;
    for (KasSesiPembayaran &p : figures) {
        p.saldoAkhirSistem = system.value(p.jenisKas, 0);
        p.selisih = p.saldoAkhirAktual - p.saldoAkhirSistem;
    }
    return figures;
}

QVariantMap SqlKasSesiRepository::calculateExpectedBalances(qint64 id, const QString &waktuBuka)
{
    std::optional<KasSesi> session = m_dao.getSessionById(id);
    if (!session) {
        session = KasSesi {};
        session->userId = 0;
    }
    session->waktuBuka = waktuBuka;
    QVariantMap map;
    for (const auto &[name, amount] :
        CashAccount::balances(movementsOf(m_dao.database(), *session, id, IsoDate::now())))
        map.insert(name, amount);
    return map;
}

QList<QVariantMap> SqlKasSesiRepository::getSessionTransactions(qint64 id)
{
    QList<QVariantMap> list;
    const auto session = m_dao.getSessionById(id);
    if (!session)
        return list;
    for (const CashMovement &m :
        movementsOf(m_dao.database(), *session, id, session->waktuTutup.value_or(IsoDate::now())))
        list.append(listed(m));
    std::stable_sort(list.begin(), list.end(), [](const QVariantMap &a, const QVariantMap &b) {
        return a.value(QStringLiteral("tanggal")).toString() < b.value(QStringLiteral("tanggal")).toString();
    });
    return list;
}
