/*
 * Holds a purchase while it is being entered and turns it into the header, detail, stock movement
 * and IMEI rows that the repository stores. Searches yield row numbers into the loaded product and
 * supplier tables, so a reload has to renew or drop those results. Cart changes go through
 * hitungTotal() and then changed(). simpanPembelian() builds the rows from the cart, sends them
 * with a write key that survives a failed attempt, and empties the entry once the purchase is
 * stored. Load errors are logged, save errors are returned as text.
 */
#include "pembelian_controller.h"

#include "database/db_error.h"
#include "database/write_key.h"
#include "formats/iso_date.h"
#include "formats/text_key.h"
#include "helpers/faktur_helper.h"
#include "repositories/base/base_pembelian_repository.h"

#include <QCryptographicHash>
#include <QDebug>

namespace {

QString supplierName(const std::optional<QVariantMap> &supplier)
{
    return supplier ? supplier->value(key("nama")).toString() : QString();
}

// The rows whose name or second field, lower-cased, contain the lower-cased
// query (not trimmed).
QList<int> matching(const QStringList &keys, const QString &query)
{
    const QString needle = query.toLower();
    QList<int> rows;
    for (int i = 0; i < keys.size(); ++i) {
        if (keys.at(i).contains(needle))
            rows << i;
    }
    return rows;
}

// Key number r belongs to table row r, since matching() returns positions in this list and callers
// use them as row numbers. Skipping a row here would shift the results after it.
QStringList searchKeys(const RowTable &table, const char *first, const char *second)
{
    const int a = table.columnIndex(key(first));
    const int b = table.columnIndex(key(second));
    QStringList keys;
    keys.reserve(table.rowCount());
    for (qsizetype r = 0; r < table.rowCount(); ++r) {
        // A separator no query can contain keeps the two fields apart.
        keys << (table.cell(r, a).toString().toLower() + QChar(0x1f) + table.cell(r, b).toString().toLower());
    }
    return keys;
}

double number(const QVariantMap &line, const char *name)
{
    bool ok = false;
    const double v = line.value(key(name)).toDouble(&ok);
    if (!ok)
        throw std::runtime_error(std::string("nilai ") + name + " bukan angka");
    return v;
}

} // namespace

PembelianController::PembelianController(std::shared_ptr<BasePembelianRepository> repo, QObject *parent)
    : QObject(parent)
    , m_repo(std::move(repo))
{
    qDebug().noquote() << QStringLiteral("[PembelianController] Constructor called");
}

PembelianController::~PembelianController() = default;

// The suppliers are read on each call, the products only while m_produk is empty or m_loading is
// set. m_loading starts out true, so the first call does load; an empty product table is read
// again on the next call.
void PembelianController::initIfNeeded()
{
    loadPemasok();
    if (!m_loading && !m_produk.isEmpty())
        return;
    m_loading = true;
    emit changed();
    loadProdukWithStock();
    m_loading = false;
    emit changed();
}

// Errors end here in the log, with table, keys and results left as they were. simpanPembelian()
// relies on that: a failed reload after storing does not make the save look failed.
void PembelianController::loadProdukWithStock()
{
    try {
        RowTable rows = m_repo->loadProdukWithStock();
        // The keys are built before the move takes the rows away, and the search runs again last
        // because m_hasil holds row numbers of the table just replaced.
        m_produkKeys = searchKeys(rows, "nama", "barcode");
        m_produk = std::move(rows);
        filterProduk();
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("[PembelianController] Gagal memuat produk:") << errorText(e);
    }
    emit changed();
}

void PembelianController::loadPemasok()
{
    try {
        m_pemasok = m_repo->loadPemasok();
        m_saran.clear();
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("[PembelianController] Gagal memuat pemasok:") << errorText(e);
    }
    emit changed();
}

void PembelianController::setSupplierText(const QString &text)
{
    m_supplierText = text;
}

void PembelianController::setSearchText(const QString &text)
{
    m_searchText = text;
}

void PembelianController::setCatatan(const QString &text)
{
    m_catatan = text;
}

void PembelianController::filterProduk()
{
    if (m_searchText.isEmpty()) {
        m_hasil.clear();
        m_hasil.reserve(m_produk.rowCount());
        for (int i = 0; i < m_produk.rowCount(); ++i)
            m_hasil << i;
    } else {
        m_hasil = matching(m_produkKeys, m_searchText);
    }
}

void PembelianController::cariProduk(const QString &query)
{
    m_searchText = query;
    filterProduk();
    emit changed();
}

// An empty query gives no suggestions, whereas an empty product search lists every product. Typing
// leaves m_terpilih alone, and it is the name in m_terpilih that simpanPembelian() stores.
void PembelianController::cariSupplier(const QString &query)
{
    m_supplierText = query;
    m_saran = query.isEmpty() ? QList<int>() : matching(searchKeys(m_pemasok, "nama", "no_hp"), query);
    emit changed();
}

void PembelianController::setSupplier(const std::optional<QVariantMap> &supplier)
{
    m_terpilih = supplier;
    m_supplierText = supplierName(supplier);
    m_saran.clear();
    emit changed();
}

void PembelianController::tambahProdukKeKeranjang(const QVariantMap &produk, double hargaModal, double qty,
    const QString &catatan, double diskon, const QStringList &imeis)
{
    QString satuan = produk.value(key("satuan_nama")).toString();
    if (satuan.isEmpty())
        satuan = produk.value(key("satuan")).toString();
    if (satuan.isEmpty())
        satuan = QStringLiteral("PCS");
    // diskon is an amount off the whole line, not per unit: 3 pieces at 10000 with a diskon of
    // 2000 give a subtotal of 28000.
    const QVariantMap line {
        { key("id"), produk.value(key("id")) },
        { key("nama"), produk.value(key("nama")) },
        { key("barcode"), produk.value(key("barcode")) },
        { key("qty"), qty },
        { key("harga_modal"), hargaModal },
        { key("diskon"), diskon },
        { key("subtotal"), qty * hargaModal - diskon },
        { key("catatan"), catatan },
        { key("satuan"), satuan },
        { key("imeis"), imeis },
    };
    const QVariant id = produk.value(key("id"));
    // The cart holds one line per product id. A second entry overwrites the quantity, price and
    // IMEIs instead of adding to them: 2 followed by 3 leaves 3, not 5.
    for (QVariantMap &existing : m_keranjang) {
        if (existing.value(key("id")) == id) {
            existing = line;
            hitungTotal();
            emit changed();
            return;
        }
    }
    m_keranjang << line;
    hitungTotal();
    emit changed();
}

void PembelianController::hapusDariKeranjang(int index)
{
    if (index < 0 || index >= m_keranjang.size())
        return;
    m_keranjang.removeAt(index);
    hitungTotal();
    emit changed();
}

// Sums the stored subtotals afresh rather than adjusting m_total, so replaced and removed lines
// leave nothing behind. It must run after each cart change, because the save header takes m_total
// as it stands.
void PembelianController::hitungTotal()
{
    double sum = 0;
    for (const QVariantMap &line : std::as_const(m_keranjang))
        sum += line.value(key("subtotal")).toDouble();
    m_total = sum;
}

void PembelianController::kosongkanKeranjang()
{
    // Another purchase starts: the same goods again are not a retry.
    m_saveKey.clear();
    m_keranjang.clear();
    hitungTotal();
    emit changed();
}

PembelianSaveResult PembelianController::simpanPembelian()
{
    if (m_keranjang.isEmpty())
        return { false, QStringLiteral("Keranjang masih kosong"), {} };
    if (m_saving)
        return { false, QStringLiteral("Pembelian sedang disimpan"), {} };
    m_saving = true;
    // Resets m_saving on every way out, error returns and exceptions included; a flag left set
    // would refuse all later saves.
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done { m_saving };
    try {
        const QString nama = supplierName(m_terpilih);
        const QString noFaktur = FakturHelper::generateFaktur(
            nama.isEmpty() ? QStringLiteral("Supplier") : nama, QStringLiteral("PB"), QStringLiteral("pembelian"));
        // One time stamp serves the header, the movements and the IMEI rows, so the rows of one
        // purchase agree.
        const QString now = IsoDate::now();
        const Row header {
            { key("no_faktur"), noFaktur },
            { key("tanggal"), now },
            { key("supplier"), nama },
            { key("total"), m_total },
            { key("catatan"), m_catatan.trimmed() },
            { key("created_at"), now },
        };
        const QString dari = QStringLiteral("Pembelian dari ") + (nama.isEmpty() ? QStringLiteral("Supplier") : nama);
        QList<StokMasukLine> lines;
        for (const QVariantMap &item : std::as_const(m_keranjang)) {
            bool idOk = false;
            const qint64 idProduk = item.value(key("id")).toLongLong(&idOk);
            if (!idOk)
                throw std::runtime_error("id produk bukan bilangan bulat");
            StokMasukLine line;
            line.idProduk = idProduk;
            line.qty = number(item, "qty");
            line.hargaModal = number(item, "harga_modal");
            QString satuan = item.value(key("satuan")).toString();
            line.detail = {
                { key("id_produk"), idProduk },
                { key("nama_produk"), item.value(key("nama")) },
                { key("qty"), line.qty },
                { key("harga_modal_per_unit"), line.hargaModal },
                { key("diskon"), item.value(key("diskon")).toDouble() },
                { key("subtotal"), item.value(key("subtotal")).toDouble() },
                { key("catatan"), item.value(key("catatan")).toString() },
                { key("satuan"), satuan.isEmpty() ? QStringLiteral("PCS") : satuan },
            };
            line.movement = {
                { key("id_produk"), idProduk },
                { key("nama_produk"), item.value(key("nama")) },
                { key("jenis"), QStringLiteral("IN") },
                { key("qty"), line.qty },
                { key("harga_modal"), line.hargaModal },
                { key("referensi"), QStringLiteral("Pembelian") },
                { key("no_faktur"), noFaktur },
                { key("no_referensi"), noFaktur },
                { key("keterangan"), dari },
                { key("id_user"), 0 },
                { key("timestamp"), now },
            };
            for (const QString &imei : item.value(key("imeis")).toStringList()) {
                line.imeis << QVariantMap {
                    { key("id_produk"), idProduk },
                    { key("imei"), imei },
                    { key("status"), QStringLiteral("available") },
                    { key("created_at"), now },
                };
            }
            lines << line;
        }
        QString stored = noFaktur;
        {
            // The same purchase saved again (its answer was lost) carries the same key.
            QCryptographicHash hash(QCryptographicHash::Sha256);
            // The hash covers the lines, the supplier name and the total. The time stamp is left
            // out, since it changes between attempts and a retry would then get a new key. The
            // separator keeps neighbouring values apart: without it 1 and 10 would hash like 11
            // and 0.
            for (const QVariantMap &item : std::as_const(m_keranjang)) {
                for (const char *k : { "id", "qty", "harga_modal", "diskon", "subtotal" })
                    hash.addData(QString(item.value(key(k)).toString() + u'\x1f').toUtf8());
                hash.addData(item.value(key("imeis")).toStringList().join(u',').toUtf8());
            }
            hash.addData(QString(nama + u'\x1f' + QString::number(m_total, 'f', 2)).toUtf8());
            // After a failed save the key is still here, so pressing again with the same cart
            // sends it again. Changing a quantity from 2 to 3 changes the hash and makes a new
            // key.
            if (m_saveKey.isEmpty() || hash.result() != m_saveKeyFor) {
                m_saveKey = WriteKey::make();
                m_saveKeyFor = hash.result();
            }
        }
        QString told;
        // AlreadyStored is caught in an inner block so that it carries on with the clean-up below
        // and returns success; otherwise a purchase that is already stored would stay in the cart.
        try {
            m_repo->simpanPembelian(header, lines, &stored, m_saveKey);
            told = QStringLiteral("Pembelian ") + stored + QStringLiteral(" berhasil disimpan");
        } catch (const AlreadyStored &e) {
            // An earlier save stored it; its answer was lost on the way back.
            stored = e.referensi();
            told = e.message();
        }
        // With the key gone, a later purchase of the same goods gets its own key and is not taken
        // for this one.
        m_saveKey.clear();
        m_keranjang.clear();
        m_total = 0;
        m_terpilih.reset();
        m_supplierText.clear();
        m_catatan.clear();
        // The list shows the stock this purchase brought in, not the stock
        // read when the screen first opened.
        loadProdukWithStock();
        emit changed();
        return { true, told, stored };
    } catch (const std::exception &e) {
        const QString text = errorText(e);
        qWarning().noquote() << QStringLiteral("[PembelianController] Gagal menyimpan:") << text;
        return { false, QStringLiteral("Error: ") + text, {} };
    }
}
