#include "lan_debt_payments.h"

#include "database/db_error.h"
#include "formats/iso_date.h"
#include "formats/rupiah.h"
#include "lan_protocol.h"
#include "repositories/base/ledgers.h"
#include "repositories/base/money.h"
#include "repositories/base/shift_stamp.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace lan {

QString renumberedKey(const QString &code, const QString &number, const QVariant &tanggal)
{
    return code + QStringLiteral("/penjualan/") + number + u'|' + tanggal.toString();
}

namespace {

// The master's figures of one sale a client pushed, as read once a push.
struct ClientSale {
    qint64 id = 0;
    double total = 0;
    double bayar = 0;
    QString status;
    QString tanggal;
    QString noFaktur; // as the master holds it
};

// The master's copy of a sale this device pushed: by its number there (the
// code it was pushed under in front) and its time, or by the key written when
// it was stored under another number. Only sales received from a device
// (`is_synced` 1) under one of its codes (the one it pushes under now first,
// then those it proved it held before): never the master's own, never another's.
std::optional<ClientSale> findClientSale(Database &db, const QStringList &codes, const SaleRef &ref)
{
    const QString columns = QStringLiteral("SELECT id, total, bayar, status, tanggal, no_faktur FROM penjualan WHERE ");
    std::optional<Row> row;
    for (const QString &code : codes) {
        const QString number = lan::prefixedFaktur(code, ref.noFaktur);
        row = db.queryOne(
            columns + QStringLiteral("kup_source = ? AND no_faktur = ? AND tanggal IS ? AND is_synced = 1 LIMIT 1"),
            { code, number, ref.tanggal });
        if (!row) {
            const QVariant id = db.scalar(QStringLiteral("SELECT id_lokal FROM lan_sinkron WHERE kunci = ?"),
                { renumberedKey(code, number, ref.tanggal) });
            if (!id.isNull())
                row = db.queryOne(
                    columns + QStringLiteral("id = ? AND kup_source = ? AND is_synced = 1"), { id, code });
        }
        if (row)
            break;
    }
    if (!row)
        return std::nullopt;
    ClientSale s;
    s.id = row->value(QStringLiteral("id")).toLongLong();
    s.total = row->value(QStringLiteral("total")).toDouble();
    s.bayar = row->value(QStringLiteral("bayar")).toDouble();
    s.status = row->value(QStringLiteral("status")).toString();
    s.tanggal = row->value(QStringLiteral("tanggal")).toString();
    s.noFaktur = row->value(QStringLiteral("no_faktur")).toString();
    return s;
}

// The customer of a sale, by its phone number (made from the sale's name and
// number when the master does not have it yet); none without a number.
QVariant customerOf(Database &db, qint64 saleId)
{
    const auto sale = db.queryOne(QStringLiteral("SELECT nama, no_hp FROM penjualan WHERE id = ?"), { saleId });
    const QString phone = sale ? sale->value(QStringLiteral("no_hp")).toString().trimmed() : QString();
    if (phone.isEmpty())
        return QVariant(QMetaType(QMetaType::LongLong));
    const QString find = QStringLiteral("SELECT id FROM konsumen WHERE no_hp = ? ORDER BY id LIMIT 1");
    QVariant id = db.scalar(find, { phone });
    if (id.isNull()) {
        const QString name = sale->value(QStringLiteral("nama")).toString().trimmed();
        id = db.insert(QStringLiteral("konsumen"),
            { { QStringLiteral("nama"), name.isEmpty() ? phone : name }, { QStringLiteral("no_hp"), phone },
                { QStringLiteral("created_at"), IsoDate::now() } });
    }
    return id;
}

QString overpaidNote(const QString &number, const QString &code)
{
    return QStringLiteral("Kelebihan bayar %1 di perangkat %2 (milik pelanggan, kembalikan)")
        .arg(number.left(80), code);
}

QString debtKey(const QString &code, qint64 clientId)
{
    return code + QStringLiteral("/pembayaran_hutang/") + QString::number(clientId);
}

QString keyHash(const QString &key)
{
    return QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// The keys of `lan_sinkron` that begin with `prefix` ('/' is followed by '0').
QStringList keysUnder(Database &db, const QString &prefix)
{
    const QString end = prefix.left(prefix.size() - 1) + u'0';
    const RowTable rows = db.queryTable(
        QStringLiteral("SELECT kunci FROM lan_sinkron WHERE kunci >= ? AND kunci < ? ORDER BY id"), { prefix, end });
    QStringList out;
    for (qsizetype r = 0; r < rows.rowCount(); ++r)
        out.append(rows.cell(r, 0).toString());
    return out;
}

bool sameText(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    ushort diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= ushort(a.at(i).unicode() ^ b.at(i).unicode());
    return diff == 0;
}

// At most this many keys offered to one code wait to be shown back.
constexpr int kMaxOfferedKeys = 4;

// The master's cash types a client may pay into: every one it has, never
// "Split" (which names no drawer), and "Kas" always.
QSet<QString> payableCashTypes(Database &db)
{
    QSet<QString> names { QStringLiteral("Kas") };
    const RowTable rows = db.queryTable(QStringLiteral("SELECT nama FROM jenis_kas"));
    for (qsizetype r = 0; r < rows.rowCount(); ++r) {
        const QString name = rows.cell(r, 0).toString().trimmed();
        if (!name.isEmpty())
            names.insert(name);
    }
    names.remove(QStringLiteral("Split"));
    return names;
}

// How far a payment's time may run ahead of the master's clock.
constexpr qint64 kClockSlackSecs = 24 * 60 * 60;

} // namespace

bool showsAnotherDevicesCode(Database &db, const QString &code, const QString &shownKey)
{
    const QString known = QStringLiteral("perangkat/") + code + u'/';
    const QStringList keys = keysUnder(db, known);
    if (keys.isEmpty())
        return false;
    const QString hash = shownKey.isEmpty() ? QString() : keyHash(shownKey);
    bool match = false;
    for (const QString &k : keys)
        match = sameText(k.mid(known.size()), hash) || match;
    return hash.isEmpty() || !match;
}

QStringList provenCodes(Database &db, const QString &code, const QList<EarlierCode> &earlier)
{
    QStringList out;
    for (const EarlierCode &e : earlier) {
        if (e.code == code || e.key.isEmpty() || out.contains(e.code))
            continue;
        // Given to that very code: bound, or offered to the device whose push
        // under it was taken (a device whose code changed before it showed
        // the key back).
        const QString hash = keyHash(e.key);
        bool match = false;
        for (const QString &prefix : { QStringLiteral("perangkat/"), QStringLiteral("perangkat-baru/") }) {
            const QString under = prefix + e.code + u'/';
            for (const QString &k : keysUnder(db, under))
                match = sameText(k.mid(under.size()), hash) || match;
        }
        if (match)
            out.append(e.code);
    }
    return out;
}

DeviceIdentity identify(Database &db, const QString &code, const QString &shownKey)
{
    DeviceIdentity out;
    const QString known = QStringLiteral("perangkat/") + code + u'/';
    const QString offered = QStringLiteral("perangkat-baru/") + code + u'/';
    const QString hash = shownKey.isEmpty() ? QString() : keyHash(shownKey);
    const auto holds = [&](const QStringList &keys, const QString &prefix) {
        bool match = false;
        for (const QString &k : keys)
            match = sameText(k.mid(prefix.size()), hash) || match;
        return match && !hash.isEmpty();
    };
    const QStringList keys = keysUnder(db, known);
    if (!keys.isEmpty()) {
        out.state = holds(keys, known) ? DeviceIdentity::State::Known : DeviceIdentity::State::Wrong;
        return out;
    }
    const QString now = IsoDate::now();
    const QStringList offers = keysUnder(db, offered);
    if (holds(offers, offered)) {
        const QString end = offered.left(offered.size() - 1) + u'0';
        db.exec(QStringLiteral("DELETE FROM lan_sinkron WHERE kunci >= ? AND kunci < ?"), { offered, end });
        const QString bound = known + hash;
        db.insert(QStringLiteral("lan_sinkron"),
            { { QStringLiteral("kunci"), bound }, { QStringLiteral("created_at"), now } });
        out.state = DeviceIdentity::State::Known;
        return out;
    }
    // A device whose answer was lost asks again: a few offers wait side by side.
    for (qsizetype i = 0; i + kMaxOfferedKeys <= offers.size(); ++i)
        db.exec(QStringLiteral("DELETE FROM lan_sinkron WHERE kunci = ?"), { offers.at(i) });
    QByteArray random(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(random.begin(), random.end());
    out.offeredKey = QString::fromLatin1(random.toHex());
    const QString offer = offered + keyHash(out.offeredKey);
    db.insert(
        QStringLiteral("lan_sinkron"), { { QStringLiteral("kunci"), offer }, { QStringLiteral("created_at"), now } });
    return out;
}

// Applies each payment once (its key in `lan_sinkron` says it is on the
// master) by the master's own rules and figures, as its own receivables page
// does: whole rupiah, at most what is still owed on the master's copy of the
// sale, on a finished sale of this very device that still has debt, into a
// cash type of the master's, on a real date. The sales and keys are read
// once a push; two payments on one sale see each other.
DebtOutcome applyDebtPayments(Database &db, const QString &code, const DeviceIdentity &device,
    const std::vector<DebtPayment> &payments, const QStringList &earlierCodes)
{
    DebtOutcome out;
    if (payments.empty())
        return out;
    // A payment sent again after a change of code was held under the code of then.
    QStringList codes { code };
    codes.append(earlierCodes);
    const auto heldUnder = [&](const QSet<QString> &held, qint64 clientId) {
        return std::any_of(
            codes.cbegin(), codes.cend(), [&](const QString &c) { return held.contains(debtKey(c, clientId)); });
    };
    QSet<QString> held;
    const size_t chunk = size_t(std::max<qsizetype>(1, 500 / codes.size()));
    for (size_t first = 0; first < payments.size(); first += chunk) {
        const size_t last = std::min(payments.size(), first + chunk);
        QVariantList keys;
        for (size_t i = first; i < last; ++i) {
            for (const QString &c : std::as_const(codes))
                keys.append(debtKey(c, payments[i].clientId));
        }
        const QString marks = QStringLiteral("?,").repeated(int(keys.size())).chopped(1);
        const RowTable rows
            = db.queryTable(QStringLiteral("SELECT kunci FROM lan_sinkron WHERE kunci IN (") + marks + u')', keys);
        for (qsizetype r = 0; r < rows.rowCount(); ++r)
            held.insert(rows.cell(r, 0).toString());
    }
    const QSet<QString> cashTypes = payableCashTypes(db);
    QHash<QString, std::optional<ClientSale>> sales;
    const auto saleOf = [&](const SaleRef &ref) -> std::optional<ClientSale> & {
        const QString k = ref.noFaktur + u'|' + ref.tanggal.toString() + u'|' + (ref.tanggal.isNull() ? u'0' : u'1');
        auto it = sales.find(k);
        if (it == sales.end())
            it = sales.insert(k, findClientSale(db, codes, ref));
        return *it;
    };
    const QDateTime latest = QDateTime::currentDateTime().addSecs(kClockSlackSecs);
    const QString now = IsoDate::now();
    for (const DebtPayment &p : payments) {
        const QString key = debtKey(code, p.clientId);
        if (heldUnder(held, p.clientId)) {
            out.held.append(p.clientId);
            continue;
        }
        const auto refuse = [&](const QString &reason) { out.refused.append({ p.clientId, reason }); };
        const QString number = lan::prefixedFaktur(code, p.sale.noFaktur);
        if (device.state != DeviceIdentity::State::Known) {
            refuse(device.state == DeviceIdentity::State::Wrong
                    ? QStringLiteral("perangkat ini bukan perangkat %1 yang terdaftar di Master").arg(code)
                    : QStringLiteral("perangkat %1 belum dikenal Master; setor ulang").arg(code));
            continue;
        }
        if (!std::isfinite(p.jumlah) || p.jumlah < 1 || p.jumlah > Money::kMaxAmount
            || p.jumlah != std::floor(p.jumlah)) {
            refuse(QStringLiteral("nominal %1 bukan rupiah bulat yang sah").arg(p.jumlah, 0, 'g', 17));
            continue;
        }
        const QDateTime when = IsoDate::parse(p.tanggal);
        if (!when.isValid()) {
            refuse(QStringLiteral("tanggal \"%1\" tidak sah").arg(p.tanggal.left(40)));
            continue;
        }
        if (when > latest) {
            refuse(QStringLiteral("tanggal %1 belum tiba").arg(p.tanggal.left(40)));
            continue;
        }
        const QString kas = p.jenisKas.isEmpty() ? QStringLiteral("Kas") : p.jenisKas;
        if (!cashTypes.contains(kas)) {
            refuse(QStringLiteral("jenis kas \"%1\" tidak ada di Master").arg(kas.left(40)));
            continue;
        }
        std::optional<ClientSale> &sale = saleOf(p.sale);
        if (!sale) {
            refuse(QStringLiteral("transaksi %1 tidak ada di Master").arg(number.left(80)));
            continue;
        }
        if (sale->status != QLatin1String("completed")) {
            refuse(QStringLiteral("transaksi %1 masih bill tertahan, belum ada hutangnya").arg(number.left(80)));
            continue;
        }
        const QDateTime sold = IsoDate::parse(sale->tanggal);
        if (sold.isValid() && when.date() < sold.date()) {
            refuse(QStringLiteral("tanggal %1 sebelum transaksi %2").arg(p.tanggal.left(40), number.left(80)));
            continue;
        }
        // The client's drawer took it on a copy that may be stale (the
        // master took a payment on the sale since): what is still owed is
        // paid, the rest is the customer's money, kept as savings on the
        // master to be given back.
        const double owed = std::max(0.0, Money::owed(sale->total, sale->bayar));
        const double applied = Money::whole(std::min(p.jumlah, owed));
        const double rest = Money::whole(p.jumlah - applied);
        QVariant keeper;
        if (rest > 0) {
            keeper = customerOf(db, sale->id);
            if (keeper.isNull()) {
                refuse(QStringLiteral("Nominal melebihi sisa hutang: Rp %1 pada sisa Rp %2 (%3), dan transaksi itu "
                                      "tanpa pelanggan (No. HP) untuk menyimpan kelebihannya")
                           .arg(Rupiah::number(p.jumlah), Rupiah::number(owed), number.left(80)));
                continue;
            }
        }
        QVariant paidWith(QMetaType(QMetaType::LongLong));
        if (p.paidWith) {
            const std::optional<ClientSale> &carrier = saleOf(*p.paidWith);
            if (!carrier) {
                refuse(QStringLiteral("transaksi pembawa %1 tidak ada di Master")
                           .arg(lan::prefixedFaktur(code, p.paidWith->noFaktur).left(80)));
                continue;
            }
            paidWith = carrier->id;
        }
        QVariant row(QMetaType(QMetaType::LongLong));
        if (applied > 0) {
            // The one writer of the debt, as for the master's own payments;
            // the client's drawer took it, so no shift of the master counts it.
            try {
                const DebtLedger::Paid paid = DebtLedger::pay(db, sale->id, applied, kas, IsoDate::toText(when),
                    p.paidWith ? DebtLedger::Rule::OldDebt : DebtLedger::Rule::Instalment, paidWith,
                    DebtLedger::TakenBy::OtherDevice);
                row = paid.paymentId;
                sale->bayar = paid.bayar;
            } catch (const DbError &e) {
                // What the ledger refuses is this payment's alone; what the
                // engine says (a full disk) stops the push.
                if (!e.nativeCode().isEmpty())
                    throw;
                refuse(e.message());
                continue;
            }
        }
        if (rest > 0) {
            SavingsLedger::Move move;
            move.idKonsumen = keeper;
            move.nominal = rest;
            move.jenis = QStringLiteral("SETOR");
            move.jenisKas = kas;
            move.idPenjualan = sale->id;
            move.sessionId = QVariant(QMetaType(QMetaType::LongLong));
            move.catatan = overpaidNote(number, code);
            move.createdBy = ShiftStamp::kOtherDevice;
            move.tanggal = IsoDate::toText(when);
            const SavingsLedger::Balance balance = SavingsLedger::credit(db, move);
            out.kept.append({ p.clientId, rest, balance.after, number });
        }
        // Only a debt payment row is named: a device that becomes a client
        // later tells the payments it took in as a master by it.
        db.insert(QStringLiteral("lan_sinkron"),
            { { QStringLiteral("kunci"), key }, { QStringLiteral("id_lokal"), row },
                { QStringLiteral("created_at"), now } });
        held.insert(key);
        out.applied.append(p.clientId);
    }
    return out;
}

} // namespace lan
