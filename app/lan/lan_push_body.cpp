/*
 * Turns the raw body of a device's push into a ReadPush, or into a refusal that is ready to send.
 * readPush first checks the nesting, the JSON and the form of the outer members, then reads open
 * bills, debt payments, customers, earlier codes and finally the sales, each through its own
 * reader. The readers report trouble by throwing: TooLarge ends as 413, BadPush and DbError as
 * 400, anything else as 500, and one such throw refuses the whole push. The sale rows are checked
 * by the RowChecker the caller hands in, so nothing here writes to a database.
 */
#include "lan_push_body.h"

#include "database/database.h"
#include "database/db_error.h"
#include "lan_debt_payments.h"
#include "lan_master_routes.h"
#include "lan_protocol.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace lan::master {

namespace {

using lan::DebtPayment;
using lan::SaleRef;

// Builds one sale from its header, lines and split payments. A DbError thrown here gets the
// entry's number put in front by readPush; BadPush and TooLarge pass through as they are.
Entry readEntry(lan::RowChecker &checker, const QJsonObject &entry, const QString &code)
{
    const QJsonValue headerValue = entry.value(QStringLiteral("header"));
    const QJsonValue detailsValue = entry.value(QStringLiteral("details"));
    const QJsonValue paymentsValue = entry.value(QStringLiteral("payments"));
    if (!headerValue.isObject() || !detailsValue.isArray())
        throw DbError(QStringLiteral("header harus berupa objek dan details berupa daftar"));
    // Payments may be missing or null, which toArray() below turns into an empty list. Any other
    // form is refused, since toArray() would turn that into an empty list too and the payments
    // would be lost without a word.
    if (!paymentsValue.isUndefined() && !paymentsValue.isNull() && !paymentsValue.isArray())
        throw DbError(QStringLiteral("Format pembayaran tidak sah"));
    const QJsonArray details = detailsValue.toArray();
    const QJsonArray payments = paymentsValue.toArray();
    // TooLarge is not a DbError, so it goes past the catch for a single entry and refuses the
    // whole push with 413.
    if (details.size() > lan::kMaxLinesPerEntry || payments.size() > lan::kMaxPaymentsPerEntry)
        throw TooLarge {};

    Entry out;
    const QJsonObject received = headerValue.toObject();
    // Only whitelisted columns are copied, and only those the client sent: a column that is absent
    // stays absent and is not made null.
    QJsonObject kept;
    for (const QString &column : lan::headerWhitelist()) {
        if (received.contains(column))
            kept.insert(column, received.value(column));
    }
    for (auto it = received.begin(); it != received.end(); ++it) {
        // Columns the master does not take from a client go quietly; keys
        // that are no column at all are noted.
        if (!lan::headerWhitelist().contains(it.key()) && !checker.hasColumn(QStringLiteral("penjualan"), it.key()))
            checker.drop(it.key());
    }
    Row &h = out.sale.header;
    h = checker.row(QStringLiteral("penjualan"), kept);
    // Set after the check, so these values come from the master's side whatever the client sent.
    h.insert(QStringLiteral("kup_source"), code);
    h.insert(QStringLiteral("is_synced"), 1);
    // The number is prefixed after the check, so one sent as a JSON number works too: 17 from
    // KASIR2 becomes "KASIR2-17". It also has to come before the status check, whose message names
    // the sale by this number.
    h.insert(QStringLiteral("no_faktur"), lan::prefixedFaktur(code, h.value(QStringLiteral("no_faktur"))));
    // Only what a till writes: any other word would be counted or sold wrongly.
    const QVariant status = h.value(QStringLiteral("status"));
    if (!status.isNull() && status.toString() != QLatin1String("completed")
        && status.toString() != QLatin1String("pending"))
        throw BadPush { QStringLiteral("Status transaksi %1 tidak dikenal: \"%2\"")
                            .arg(h.value(QStringLiteral("no_faktur")).toString(), status.toString().left(40)) };
    // A sale without a status counts as completed; only "pending" leaves this false.
    out.completed = status.isNull() || status.toString() == QLatin1String("completed");

    for (const QJsonValue &lineValue : details) {
        if (!lineValue.isObject())
            throw DbError(QStringLiteral("Format item transaksi tidak sah"));
        QJsonObject line = lineValue.toObject();
        // The master's database gives the line its own key and sale id.
        line.remove(QStringLiteral("id"));
        // Without this, the line would carry the sale id of the client's database, which may
        // belong to another sale here.
        line.remove(QStringLiteral("id_penjualan"));
        out.sale.lines.append(checker.row(QStringLiteral("penjualan_detail"), line));
    }
    for (const QJsonValue &paymentValue : payments) {
        if (!paymentValue.isObject())
            throw DbError(QStringLiteral("Format pembayaran tidak sah"));
        const QJsonObject p = paymentValue.toObject();
        const QJsonValue kas = p.value(QStringLiteral("jenis_kas"));
        const QJsonValue nominal = p.value(QStringLiteral("nominal"));
        // Stricter than the checker, which takes numbers written as text: the amount has to be a
        // JSON number, so "5000" in quotes is refused.
        if (!nominal.isDouble())
            throw DbError(QStringLiteral("Nominal pembayaran bukan angka"));
        Row part;
        if (kas.isString())
            part.insert(QStringLiteral("jenis_kas"), kas.toString());
        else if (!kas.isUndefined() && !kas.isNull())
            throw DbError(QStringLiteral("Jenis kas pembayaran tidak sah"));
        // A payment without `jenis_kas` is kept with its amount alone; the key is then left out of
        // the row.
        part.insert(QStringLiteral("nominal"), nominal.toDouble());
        out.sale.splitPayments.append(part);
    }
    return out;
}

// Ids a client may name: whole numbers that a double holds exactly, so that
// the id the master answers is the one the client sent.
constexpr double kMaxClientId = 9007199254740991.0; // 2^53 - 1

// Reads which sale a payment belongs to. `where` names the payment in the refusal, such as
// "Pembayaran hutang ke-3".
SaleRef readSaleRef(const QJsonValue &value, const QString &where)
{
    if (!value.isObject())
        throw BadPush { where + QStringLiteral(": transaksi asal tidak disebut.") };
    const QJsonObject o = value.toObject();
    const QJsonValue number = o.value(QStringLiteral("no_faktur"));
    const QJsonValue tanggal = o.value(QStringLiteral("tanggal"));
    const QJsonValue total = o.value(QStringLiteral("total"));
    const QJsonValue bayar = o.value(QStringLiteral("bayar"));
    const auto numberOrAbsent = [](const QJsonValue &v) { return v.isDouble() || v.isUndefined() || v.isNull(); };
    // `tanggal` may be null but not missing: a missing member is undefined, which isNull() does
    // not accept. `total` and `bayar` may be missing.
    if (!number.isString() || !(tanggal.isString() || tanggal.isNull()) || !numberOrAbsent(total)
        || !numberOrAbsent(bayar))
        throw BadPush { where + QStringLiteral(": transaksi asal tidak lengkap.") };
    SaleRef ref;
    ref.noFaktur = number.toString();
    // A null date stays a null of text type, which keeps it apart from an empty text.
    ref.tanggal = tanggal.isString() ? QVariant(tanggal.toString()) : QVariant(QMetaType(QMetaType::QString));
    return ref;
}

// The form of the payments: a payment the master cannot even name is a bad
// body (400); what it can name and refuses goes back in `refused`.
std::vector<DebtPayment> readDebtPayments(const QJsonValue &value)
{
    std::vector<DebtPayment> out;
    if (value.isUndefined() || value.isNull())
        return out;
    if (!value.isArray())
        throw BadPush { QStringLiteral("Data pembayaran hutang tidak sah: debt_payments harus berupa daftar.") };
    const QJsonArray list = value.toArray();
    if (list.size() > lan::kMaxEntries)
        throw TooLarge {};
    // Ids already met in this push. The answer names payments by id, so two with the same id could
    // not be told apart.
    QSet<qint64> seen;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString where = QStringLiteral("Pembayaran hutang ke-%1").arg(i + 1);
        const QJsonValue &v = list.at(i);
        if (!v.isObject())
            throw BadPush { where + QStringLiteral(" bukan objek.") };
        const QJsonObject o = v.toObject();
        const QJsonValue id = o.value(QStringLiteral("id"));
        const double idValue = id.toDouble();
        // The range is written as a negated "inside" test, so a value that compares false with
        // everything would be refused as well. 7 passes; 0, 7.5 and the text "7" do not.
        if (!id.isDouble() || !(idValue >= 1 && idValue <= kMaxClientId) || idValue != std::floor(idValue))
            throw BadPush { where + QStringLiteral(": id harus bilangan bulat 1 sampai 9007199254740991.") };
        const QJsonValue tanggal = o.value(QStringLiteral("tanggal"));
        const QJsonValue jumlah = o.value(QStringLiteral("jumlah"));
        const QJsonValue kas = o.value(QStringLiteral("jenis_kas"));
        if (!tanggal.isString())
            throw BadPush { where + QStringLiteral(": tanggal harus berupa teks.") };
        if (!jumlah.isDouble())
            throw BadPush { where + QStringLiteral(": jumlah harus berupa angka.") };
        if (!(kas.isString() || kas.isNull() || kas.isUndefined()))
            throw BadPush { where + QStringLiteral(": jenis_kas harus berupa teks.") };
        DebtPayment p;
        // The cast is exact, because the id was found to be whole and at most 2^53 - 1.
        p.clientId = qint64(idValue);
        if (seen.contains(p.clientId))
            throw BadPush { where + QStringLiteral(": id %1 disebut dua kali.").arg(p.clientId) };
        seen.insert(p.clientId);
        p.tanggal = tanggal.toString();
        p.jumlah = jumlah.toDouble();
        p.jenisKas = kas.isString() ? kas.toString().trimmed() : QString();
        p.sale = readSaleRef(o.value(QStringLiteral("sale")), where);
        // Optional, but once it is there it has to be as complete as `sale`.
        const QJsonValue with = o.value(QStringLiteral("paid_with"));
        if (!with.isUndefined() && !with.isNull())
            p.paidWith = readSaleRef(with, where);
        out.push_back(std::move(p));
    }
    return out;
}

// The customers a client made: {nama, no_hp} objects with a phone number,
// the number being what tells one customer from another.
QList<QPair<QString, QString>> readCustomers(const QJsonValue &value)
{
    QList<QPair<QString, QString>> out;
    if (value.isUndefined() || value.isNull())
        return out;
    const QString bad = QStringLiteral("Data pelanggan tidak sah: customers harus berupa daftar {nama, no_hp}.");
    if (!value.isArray())
        throw BadPush { bad };
    const QJsonArray list = value.toArray();
    if (list.size() > lan::kMaxEntries)
        throw TooLarge {};
    for (const QJsonValue &v : list) {
        // toObject() gives an empty object for a value that is none, so these two reads cannot
        // fail; isObject() below then refuses the value.
        const QJsonValue nama = v.toObject().value(QStringLiteral("nama"));
        const QJsonValue phone = v.toObject().value(QStringLiteral("no_hp"));
        if (!v.isObject() || !phone.isString() || !(nama.isString() || nama.isNull() || nama.isUndefined()))
            throw BadPush { bad };
        const QString number = phone.toString().trimmed();
        // The phone number is measured after trimming, so one made of spaces is refused as empty.
        // The name is measured as sent, and may be missing or empty.
        if (number.isEmpty() || number.size() > 30 || nama.toString().size() > 200)
            throw BadPush { bad };
        out.append({ nama.toString().trimmed(), number });
    }
    return out;
}

// The codes a device held before ({kup, device_key}); the master believes
// only those whose key it bound to them.
QList<lan::EarlierCode> readEarlierCodes(const QJsonValue &value)
{
    QList<lan::EarlierCode> out;
    if (value.isUndefined() || value.isNull())
        return out;
    const QString bad = QStringLiteral("Data perangkat sebelumnya tidak sah: earlier_devices harus berupa daftar "
                                       "{kup, device_key}.");
    // Too many codes count as a bad body (400), not as a body that is too large (413).
    if (!value.isArray() || value.toArray().size() > lan::kMaxEarlierDevices)
        throw BadPush { bad };
    for (const QJsonValue &v : value.toArray()) {
        const QJsonValue kup = v.toObject().value(QStringLiteral("kup"));
        const QJsonValue key = v.toObject().value(lan::kDeviceKeyMember);
        if (!v.isObject() || !kup.isString() || !key.isString() || key.toString().size() > 128)
            throw BadPush { bad };
        // Cleaned by the same rule as the push's own code, so that an earlier "kasir-1" is looked
        // up as "KASIR-1".
        out.append({ lan::cleanClientKup(kup), key.toString() });
    }
    return out;
}

} // namespace

// The checker is taken by value, so the keys dropped while reading gather in this copy and have to
// be logged here. When `refusal` is set, the other members may be filled only in part and should
// not be used.
ReadPush readPush(const QByteArray &body, lan::RowChecker checker)
{
    ReadPush out;
    // Runs before the parser, so a body nested deeper than the limit is turned away without being
    // parsed.
    if (lan::jsonDepth(body, lan::kMaxJsonDepth) > lan::kMaxJsonDepth) {
        out.refusal = error(413, kTooLarge);
        return out;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        out.refusal = error(400,
            QStringLiteral("Data sinkronisasi bukan JSON yang valid (%1 pada posisi %2).")
                .arg(parseError.errorString())
                .arg(parseError.offset));
        return out;
    }
    if (!doc.isObject()) {
        out.refusal = error(400, QStringLiteral("Data sinkronisasi harus berupa objek JSON."));
        return out;
    }
    const QJsonObject root = doc.object();
    const QJsonValue list = root.value(QStringLiteral("transactions"));
    // A push without `transactions` is fine: it may bring only debt payments, customers or open
    // bills.
    if (!list.isUndefined() && !list.isNull() && !list.isArray()) {
        out.refusal = error(400, QStringLiteral("Data sinkronisasi tidak sah: transactions harus berupa daftar."));
        return out;
    }
    const QJsonArray entries = list.toArray();
    const QJsonValue kup = root.value(QStringLiteral("client_kup"));
    const QJsonValue deviceKey = root.value(QStringLiteral("device_key"));
    // cleanClientKup would make a code out of a number or a boolean as well, so the type is
    // checked before it is called.
    if (!kup.isUndefined() && !kup.isNull() && !kup.isString()) {
        out.refusal = error(400, QStringLiteral("Kode perangkat (client_kup) harus berupa teks."));
        return out;
    }
    if (!deviceKey.isUndefined() && !deviceKey.isNull()
        && (!deviceKey.isString() || deviceKey.toString().size() > 128)) {
        out.refusal = error(400, QStringLiteral("Kunci perangkat (device_key) tidak sah."));
        return out;
    }
    // A missing or null key becomes an empty string.
    out.deviceKey = deviceKey.toString();
    if (entries.size() > lan::kMaxEntries) {
        out.refusal = error(413, kTooLarge);
        return out;
    }
    const QString badOpenBills = QStringLiteral("Daftar bill terbuka tidak valid.");
    const QJsonValue openBills = root.value(QStringLiteral("open_bills"));
    if (!openBills.isUndefined() && !openBills.isNull() && !openBills.isArray()) {
        out.refusal = error(400, badOpenBills);
        return out;
    }
    // Has to be known before the open bills and the sales are read, since both get it as their
    // prefix.
    out.code = lan::cleanClientKup(root.value(QStringLiteral("client_kup")));
    // Counts all the elements received, including those skipped below because they are not
    // objects, so it can be larger than the number of `entries`.
    out.received = int(entries.size());
    try {
        // `openBills` is assigned only when a list came, so an empty list (no bill is open) is not
        // the same as no list at all.
        if (openBills.isArray()) {
            QSet<QString> held;
            for (const QJsonValue &v : openBills.toArray()) {
                if (!v.isString())
                    throw BadPush { badOpenBills };
                // The numbers get the same prefix as stored sales, or they would not match them.
                // The set takes a bill that is named twice as one.
                held.insert(lan::prefixedFaktur(out.code, v.toString()));
            }
            out.openBills = held;
        }
        const QJsonValue debt = root.value(QStringLiteral("debt_payments"));
        // Keeps "no such member" apart from an empty list, as both give an empty `debtPayments`.
        out.namesDebtPayments = !debt.isUndefined() && !debt.isNull();
        out.debtPayments = readDebtPayments(debt);
        out.customers = readCustomers(root.value(lan::kCustomersMember));
        out.earlierCodes = readEarlierCodes(root.value(lan::kEarlierDevicesMember));
        out.entries.reserve(size_t(entries.size()));
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (!entries.at(i).isObject())
                continue;
            try {
                out.entries.push_back(readEntry(checker, entries.at(i).toObject(), out.code));
            } catch (const DbError &e) {
                // Counts from 1 for the reader: a fault in the element at index 2 is told as
                // "Transaksi ke-3".
                throw BadPush { QStringLiteral("Transaksi ke-%1: %2.").arg(i + 1).arg(e.message()) };
            }
            // The place in the received array, not in `entries`: if the second of three elements
            // is no object, the two entries kept have the positions 0 and 2.
            out.entries.back().position = int(i);
        }
        // Reached only when all entries were read; a refused push logs no dropped keys.
        checker.logDropped(QStringLiteral("transaksi dari ") + out.code);
    } catch (const TooLarge &) {
        // TooLarge and BadPush are plain structs that do not derive from std::exception, so
        // without handlers of their own they would leave this function.
        out.refusal = error(413, kTooLarge);
    } catch (const BadPush &bad) {
        out.refusal = error(400, bad.message);
    } catch (const DbError &e) {
        // Reading touches no database: what fails here is the body itself.
        out.refusal = error(400, e.message());
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("LAN sync: transaksi dari ") + out.code + QStringLiteral(" gagal: ")
                + errorText(e);
        // The cause goes to the log only; the device gets the general text.
        out.refusal = error(500, kPushFailed);
    }
    return out;
}

} // namespace lan::master
