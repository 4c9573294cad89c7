/*
 * Fills the shop database with numbered demo categories, products, customers and paid cash sales,
 * and later takes them out again by means of a record kept in QSettings. The record is a JSON
 * object that maps a table name to an array of id and text pairs. Generating loads it once and
 * passes each new parent row through note(), which extends it and writes it back. Products are
 * made before the sales, because the sale lines take their product ids from that loop. Removal
 * reads the record, deletes the rows that match both id and text in one transaction, and then
 * empties it.
 */
#include "demo_data.h"

#include "database/database.h"
#include "database/db_error.h"
#include "formats/iso_date.h"
#include "services/auth_service.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

namespace {

// Recorded rows, by table: [id, identifying text] pairs.
QJsonObject loadRecord()
{
    // A missing or unparsable value comes out as an empty object, so callers see "nothing
    // recorded" instead of an error.
    return QJsonDocument::fromJson(QSettings().value(DemoData::kRecordKey).toString().toUtf8()).object();
}

void saveRecord(const QJsonObject &record)
{
    QSettings s;
    // The key is dropped instead of storing "{}"; loadRecord() reads either as empty.
    if (record.isEmpty())
        s.remove(DemoData::kRecordKey);
    else
        s.setValue(DemoData::kRecordKey, QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)));
    // Writes pending changes out now instead of leaving that to a later moment.
    s.sync();
}

void note(QJsonObject &record, const char *table, qint64 id, const QString &identity)
{
    const QString key = QString::fromLatin1(table);
    // toArray() gives a copy, so the grown array has to be inserted again below.
    QJsonArray rows = record.value(key).toArray();
    // The id is stored as a double, exact up to 2^53, and remove() converts it back to qint64.
    rows.append(QJsonArray { double(id), identity });
    record.insert(key, rows);
    // Recorded at once, so a failure later in the run cannot orphan a row.
    saveRecord(record);
}

// Pads to two digits, so 7 becomes "07" and the barcodes and phone numbers built from it keep one
// length: product 7 gets "8991234567807".
QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString logError(const QString &prefix, const std::exception &e)
{
    const QString text = prefix + QString::fromUtf8(e.what());
    qDebug().noquote() << text;
    return text;
}

} // namespace

bool DemoData::hasRecorded()
{
    // Answers from the record alone, without looking into the tables.
    return !loadRecord().isEmpty();
}

bool DemoData::permitted()
{
    return AuthService::isAdmin();
}

void DemoData::generate(Database &db)
{
    if (!permitted())
        throw DbError(kRefusal);
    // Starts from what earlier runs recorded, so another run adds to the record and their rows
    // stay removable.
    QJsonObject record = loadRecord();
    const QString now = IsoDate::now();

    for (int n = 1; n <= 5; ++n) {
        const QString nama = QStringLiteral("Kategori Simulasi ") + QString::number(n);
        try {
            // A category that already has this name is left alone and not recorded, so this run
            // does not make it removable.
            if (db.queryOne(QStringLiteral("SELECT id FROM kategori_produk WHERE nama = ?"), { nama }))
                continue;
            const qint64 id = db.insert(QStringLiteral("kategori_produk"),
                { { QStringLiteral("nama"), nama },
                    { QStringLiteral("deskripsi"),
                        QString(QStringLiteral("Deskripsi Kategori ") + QString::number(n)) },
                    { QStringLiteral("is_active"), 1 }, { QStringLiteral("created_at"), now } });
            note(record, "kategori_produk", id, nama);
        } catch (const std::exception &e) {
            logError(QStringLiteral("Error insert kategori %1: ").arg(n), e);
        }
    }

    QList<qint64> productIds;
    // Exceptions are not caught in this loop: once it ends, productIds holds all 20 ids, and
    // productIds[n - 1] in the sales loop relies on that.
    for (int n = 1; n <= 20; ++n) {
        const QString nama = QStringLiteral("Produk Simulasi ") + QString::number(n);
        // Prices and stock follow from n: product 3 sells at 13000, 12500 or 12000, costs 11000
        // and starts with a stock of 53.
        const qint64 id = db.insert(QStringLiteral("produk"),
            { { QStringLiteral("barcode"), QString(QStringLiteral("89912345678") + twoDigits(n)) },
                { QStringLiteral("nama"), nama }, { QStringLiteral("harga_jual"), 10000.0 + 1000 * n },
                { QStringLiteral("harga_jual2"), 9500.0 + 1000 * n },
                { QStringLiteral("harga_jual3"), 9000.0 + 1000 * n },
                { QStringLiteral("harga_modal"), 8000.0 + 1000 * n },
                { QStringLiteral("kategori_id"), qint64(n % 5 + 1) }, { QStringLiteral("use_stock"), 1 },
                { QStringLiteral("current_stock"), 50.0 + n }, { QStringLiteral("batas_stok"), 5.0 },
                { QStringLiteral("is_active"), 1 } });
        note(record, "produk", id, nama);
        productIds << id;
    }

    for (int n = 1; n <= 10; ++n) {
        const QString hp = QStringLiteral("0812345678") + twoDigits(n);
        const QString nama = QStringLiteral("Pelanggan Simulasi ") + QString::number(n);
        try {
            // Customers are matched by phone number, while the record keeps the name, which is
            // what remove() compares.
            if (db.queryOne(QStringLiteral("SELECT id FROM konsumen WHERE no_hp = ?"), { hp }))
                continue;
            const qint64 id = db.insert(QStringLiteral("konsumen"),
                { { QStringLiteral("nama"), nama }, { QStringLiteral("no_hp"), hp },
                    { QStringLiteral("level_harga"), qint64(n % 3 + 1) }, { QStringLiteral("created_at"), now } });
            note(record, "konsumen", id, nama);
        } catch (const std::exception &e) {
            logError(QStringLiteral("Error insert konsumen %1: ").arg(n), e);
        }
    }

    // Taken once per run, so the five invoice numbers share it and differ only in their ending, -1
    // to -5.
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    const QDateTime nowTime = QDateTime::currentDateTime();
    for (int n = 1; n <= 5; ++n) {
        // Equals harga_jual of product n, since each sale is one unit of it. Sale 2 totals 12000,
        // is paid with 22000 and gives 10000 change; its date lies one day back.
        const double total = 10000.0 + 1000 * n;
        const QString faktur = QStringLiteral("INV-%1-%2").arg(ms).arg(n);
        try {
            const qint64 saleId = db.insert(QStringLiteral("penjualan"),
                { { QStringLiteral("no_faktur"), faktur },
                    { QStringLiteral("tanggal"), IsoDate::toText(nowTime.addDays(-(n - 1))) },
                    { QStringLiteral("subtotal"), total }, { QStringLiteral("total"), total },
                    { QStringLiteral("bayar"), total + 10000 }, { QStringLiteral("kembalian"), 10000.0 },
                    { QStringLiteral("nama"), QString(QStringLiteral("Pelanggan Simulasi ") + QString::number(n)) },
                    { QStringLiteral("no_hp"), QString(QStringLiteral("0812345678") + twoDigits(n)) },
                    { QStringLiteral("is_hutang"), 0 }, { QStringLiteral("jenis_kas"), QStringLiteral("Kas") },
                    { QStringLiteral("status"), QStringLiteral("completed") } });
            // Recorded before the line and the payment are inserted, so if either throws, remove()
            // can still find the sale.
            note(record, "penjualan", saleId, faktur);
            // The line names the demo product and points at that very row.
            db.insert(QStringLiteral("penjualan_detail"),
                { { QStringLiteral("id_penjualan"), saleId }, { QStringLiteral("id_produk"), productIds[n - 1] },
                    { QStringLiteral("nama_produk"), QString(QStringLiteral("Produk Simulasi ") + QString::number(n)) },
                    { QStringLiteral("harga"), total }, { QStringLiteral("jumlah"), 1.0 },
                    { QStringLiteral("diskon"), 0.0 }, { QStringLiteral("subtotal"), total },
                    { QStringLiteral("harga_modal"), 8000.0 + 1000 * n } });
            // The payment row carries the total, not the cash handed over: 12000 for sale 2.
            db.insert(QStringLiteral("penjualan_pembayaran"),
                { { QStringLiteral("id_penjualan"), saleId }, { QStringLiteral("jenis_kas"), QStringLiteral("Kas") },
                    { QStringLiteral("nominal"), total } });
        } catch (const std::exception &e) {
            logError(QStringLiteral("Error insert penjualan %1: ").arg(n - 1), e);
        }
    }
}

void DemoData::remove(Database &db)
{
    if (!permitted())
        throw DbError(kRefusal);
    const QJsonObject record = loadRecord();
    // A table without recorded rows gives an empty array, so its loop does nothing.
    auto rows = [&](const char *table) { return record.value(QString::fromLatin1(table)).toArray(); };
    db.transaction([&] {
        for (const QJsonValue &v : rows("penjualan")) {
            const qint64 id = qint64(v.toArray().at(0).toDouble());
            const QString faktur = v.toArray().at(1).toString();
            // Lines and payments are deleted by sale id alone, so the id must first prove to
            // belong to the recorded invoice; otherwise another sale under that id would lose
            // them.
            if (!db.queryOne(QStringLiteral("SELECT id FROM penjualan WHERE id = ? AND no_faktur = ?"), { id, faktur }))
                continue;
            db.remove(QStringLiteral("penjualan_detail"), QStringLiteral("id_penjualan = ?"), { id });
            db.remove(QStringLiteral("penjualan_pembayaran"), QStringLiteral("id_penjualan = ?"), { id });
            db.remove(QStringLiteral("penjualan"), QStringLiteral("id = ?"), { id });
        }
        // Products go before categories because they refer to them through kategori_id.
        for (const char *table : { "konsumen", "produk", "kategori_produk" }) {
            for (const QJsonValue &v : rows(table)) {
                db.remove(QString::fromLatin1(table), QStringLiteral("id = ? AND nama = ?"),
                    { qint64(v.toArray().at(0).toDouble()), v.toArray().at(1).toString() });
            }
        }
    });
    // Reached only if the transaction did not throw; after a failure the record is still there for
    // another attempt.
    saveRecord({});
}
