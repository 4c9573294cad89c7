/*
 * Holds a table of consignment products where quantities and deposit prices are typed, for goods
 * received (Terima) or given back (Retur), and stores the outcome. setProducts keeps the eligible
 * products and setSupplier narrows them to the visible rows; setData records typed values by
 * product id, so they survive a reload of the products. simpan checks the entries, turns those
 * with a quantity above zero into stock lines and passes them to the repository with a save key.
 * Saving leaves the entries in place; clearEntries or a change of supplier removes them.
 */
#include "konsinyasi_stok_model.h"

#include "database/db_error.h"
#include "formats/iso_date.h"
#include "formats/rupiah.h"
#include "formats/text_key.h"
#include "helpers/faktur_helper.h"
#include "repositories/base/base_pembelian_repository.h"

#include <QLocale>
#include <cmath>

KonsinyasiStokModel::KonsinyasiStokModel(Kind kind, QObject *parent)
    : QAbstractTableModel(parent)
    , m_kind(kind)
{
}

// Forgets the typed values but keeps products and supplier. m_entries and m_order hold the same
// ids, so they are cleared together.
void KonsinyasiStokModel::clearEntries()
{
    beginResetModel();
    m_entries.clear();
    m_order.clear();
    endResetModel();
}

void KonsinyasiStokModel::setProducts(const RowTable &products)
{
    // The consignment products, newest first.
    const int konsinyasi = products.columnIndex(key("is_konsinyasi"));
    const int id = products.columnIndex(key("id"));
    const int stock = products.columnIndex(key("current_stock"));
    QList<int> order;
    for (int r = 0; r < products.rowCount(); ++r) {
        // Only what is in stock can go back.
        if (products.cell(r, konsinyasi).toInt() == 1
            && (m_kind == Kind::Terima || products.cell(r, stock).toDouble() > 0))
            order << r;
    }
    // Row numbers are sorted rather than rows, highest product id first: ids 3, 9, 5 come out as
    // 9, 5, 3.
    std::sort(order.begin(), order.end(),
        [&](int a, int b) { return products.cell(a, id).toLongLong() > products.cell(b, id).toLongLong(); });
    RowTable kept(products.columns());
    for (int r : order) {
        QVariantList values;
        for (int c = 0; c < products.columnCount(); ++c)
            values << products.cell(r, c);
        kept.appendRow(values);
    }
    beginResetModel();
    m_products = std::move(kept);
    // m_rows holds row numbers of m_products, so it must be rebuilt before the reset ends, or
    // views would read through stale positions.
    filterRows();
    endResetModel();
}

void KonsinyasiStokModel::setSupplier(std::optional<qint64> idPemasok)
{
    beginResetModel();
    // Typed values belong to one supplier. Setting the same supplier again keeps them.
    if (idPemasok != m_supplier) {
        m_entries.clear();
        m_order.clear();
    }
    m_supplier = idPemasok;
    filterRows();
    endResetModel();
}

// Rebuilds m_rows, which maps a visible row to its row in m_products. It sends no model signals
// itself, so callers wrap it in a model reset.
void KonsinyasiStokModel::filterRows()
{
    // Without a supplier: the products that name none.
    m_rows.clear();
    const int pemasok = m_products.columnIndex(key("id_pemasok"));
    for (int r = 0; r < m_products.rowCount(); ++r) {
        const QVariant owner = m_products.cell(r, pemasok);
        // An owner id of 0 counts as no supplier, just like null.
        const bool none = owner.isNull() || owner.toLongLong() == 0;
        if (m_supplier ? owner.toLongLong() == *m_supplier : none)
            m_rows << r;
    }
}

// Finds the entry of a visible row or creates it, starting from the product's own price and with
// its stock as the limit for returns. The row must be valid; setData checks that first.
KonsinyasiStokModel::Entry &KonsinyasiStokModel::entryAt(int row)
{
    const qint64 id = idProduk(row);
    auto it = m_entries.find(id);
    if (it == m_entries.end()) {
        Entry e;
        e.harga = m_products.value(m_rows.at(row), key("harga_modal")).toDouble();
        e.max = m_products.value(m_rows.at(row), key("current_stock")).toDouble();
        it = m_entries.insert(id, e);
        // Remembers the order in which products were first edited; the saved lines and the save
        // key follow it.
        m_order << id;
    }
    return *it;
}

qint64 KonsinyasiStokModel::idProduk(int row) const
{
    return m_products.value(m_rows.value(row, -1), key("id")).toLongLong();
}

// Reads without creating an entry, so merely displaying a row does not make validationError think
// something was picked.
double KonsinyasiStokModel::qty(int row) const
{
    const auto it = m_entries.constFind(idProduk(row));
    return it == m_entries.constEnd() ? 0 : it->qty;
}

// Until the product has an entry, its own price from the product table is used.
double KonsinyasiStokModel::harga(int row) const
{
    const auto it = m_entries.constFind(idProduk(row));
    return it == m_entries.constEnd() ? m_products.value(m_rows.value(row, -1), key("harga_modal")).toDouble()
                                      : it->harga;
}

TypedNumber::Reading KonsinyasiStokModel::readQty(const QString &text)
{
    return TypedNumber::quantity(text);
}

int KonsinyasiStokModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int KonsinyasiStokModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant KonsinyasiStokModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const int r = m_rows.at(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case Produk: {
            const double stock = m_products.value(r, key("current_stock")).toDouble();
            // A whole number gets a decimal, so a stock of 12 shows as "12.0".
            QString shown = QString::number(stock, 'g', 15);
            if (!shown.contains(u'.') && !shown.contains(u'e'))
                shown += QStringLiteral(".0");
            return QString(m_products.value(r, key("nama")).toString()
                + (m_kind == Kind::Retur ? QStringLiteral("\nStok sisa: ") : QStringLiteral("\nStok saat ini: "))
                + shown);
        }
        case Qty:
            return TypedNumber::quantityText(qty(index.row()));
        case HargaSetor:
            // The price stays blank until a quantity is entered, in step with flags, which opens
            // the price cell under the same condition.
            return qty(index.row()) > 0 ? Rupiah::format(harga(index.row())) : QString();
        default:
            return {};
        }
    }
    if (role == Qt::EditRole) {
        if (index.column() == Qty)
            return TypedNumber::quantityText(qty(index.row()));
        // The editor starts from whole rupiah, halves rounded away from zero: 1500.5 is offered as
        // 1501.
        if (index.column() == HargaSetor)
            return Rupiah::group(qint64(std::llround(harga(index.row()))));
    }
    if (role == Qt::TextAlignmentRole && index.column() != Produk)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

bool KonsinyasiStokModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.row() >= m_rows.size())
        return false;
    const bool qtyCell = index.column() == Qty;
    // The price can be typed only when receiving; a return keeps the product's price.
    if (!qtyCell && !(index.column() == HargaSetor && m_kind == Kind::Terima))
        return false;
    // Whatever the cell is given is read by the rule of its kind, a number as
    // its text; a refused value (a negative one too) changes nothing.
    const TypedNumber::Reading read = qtyCell ? readQty(value.toString()) : TypedNumber::rupiah(value.toString());
    // Checked before entryAt, so refused text leaves no empty entry behind.
    if (!read.ok()) {
        emit refused(read.error);
        return false;
    }
    Entry &e = entryAt(index.row());
    if (qtyCell) {
        e.qty = *read.value;
        // A return cannot exceed the stock: with 3 in stock, typing 5 stores 3. Receiving has no
        // such cap.
        if (m_kind == Kind::Retur)
            e.qty = std::min(e.qty, e.max);
    } else {
        e.harga = *read.value;
    }
    // The whole row is announced because the quantity also decides whether the price cell shows a
    // value and can be edited.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
    return true;
}

Qt::ItemFlags KonsinyasiStokModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() == Qty || (m_kind == Kind::Terima && index.column() == HargaSetor && qty(index.row()) > 0))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant KonsinyasiStokModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Produk:
        return QStringLiteral("Produk");
    case Qty:
        return QStringLiteral("Jumlah");
    case HargaSetor:
        return m_kind == Kind::Retur ? QStringLiteral("Harga Retur / Modal") : QStringLiteral("Harga Setor / Modal");
    default:
        return {};
    }
}

// Returns an empty string when saving may go ahead. An entry stays after its quantity is set back
// to 0, so that case gets the second message, not the first.
QString KonsinyasiStokModel::validationError() const
{
    if (m_entries.isEmpty())
        return m_kind == Kind::Retur ? QStringLiteral("Pilih minimal 1 produk untuk diretur!")
                                     : QStringLiteral("Pilih minimal 1 produk untuk diterima!");
    for (const Entry &e : m_entries) {
        if (e.qty > 0)
            return {};
    }
    return QStringLiteral("Semua kuantitas produk masih 0!");
}

// Throws DbError with the validation message when there is nothing to save; otherwise returns the
// number the document was stored under.
QString KonsinyasiStokModel::simpan(BasePembelianRepository &repo, const QString &supplierName, const QString &catatan)
{
    if (const QString refusal = validationError(); !refusal.isEmpty())
        throw DbError(refusal);
    const QString stored
        = m_kind == Kind::Retur ? simpanRetur(repo, supplierName, catatan) : simpanTerima(repo, supplierName, catatan);
    // Reached only after the store succeeded. If it throws, the key is kept for the retry.
    m_saveKey.clear();
    return stored;
}

// Flattens what is being saved into one list: product 7 with quantity 2 at 1500 adds 7, 2, 1500
// after supplier and note. Entries with quantity 0 are included, although they produce no stock
// line.
QVariantList KonsinyasiStokModel::choiceOf(const QString &supplierName, const QString &catatan) const
{
    // The same entries pressed again (the answer was lost) carry the same key:
    // the store finds them stored and throws AlreadyStored.
    QVariantList choice { supplierName, catatan };
    for (const qint64 id : std::as_const(m_order))
        choice << id << m_entries.value(id).qty << m_entries.value(id).harga;
    return choice;
}

QString KonsinyasiStokModel::simpanTerima(
    BasePembelianRepository &repo, const QString &supplierName, const QString &catatan)
{
    // Uses the same quantity test as the lines below, so the header total equals the sum of their
    // subtotals: 2 x 1500 and 0 x 900 give 3000.
    double total = 0;
    for (const qint64 id : std::as_const(m_order)) {
        const Entry &e = m_entries[id];
        if (e.qty > 0)
            total += e.qty * e.harga;
    }
    const QString noFaktur
        = FakturHelper::generateFaktur(supplierName, QStringLiteral("KN"), QStringLiteral("pembelian"));
    // Taken once, so the header and all movements carry the same time.
    const QString now = IsoDate::now();
    const Row header {
        { key("no_faktur"), noFaktur },
        { key("tanggal"), now },
        { key("supplier"), supplierName },
        { key("total"), total },
        { key("catatan"), catatan.trimmed() },
        { key("created_at"), now },
        { key("jenis_transaksi"), QStringLiteral("konsinyasi") },
    };
    // Entries know only the product id, so names are collected from all kept products rather than
    // just the visible rows.
    QHash<qint64, QString> names;
    for (int r = 0; r < m_products.rowCount(); ++r)
        names.insert(m_products.value(r, key("id")).toLongLong(), m_products.value(r, key("nama")).toString());
    QList<StokMasukLine> lines;
    for (const qint64 id : std::as_const(m_order)) {
        const Entry &e = m_entries[id];
        if (!(e.qty > 0))
            continue;
        StokMasukLine line;
        line.idProduk = id;
        line.qty = e.qty;
        line.hargaModal = e.harga;
        line.detail = { { key("id_produk"), id }, { key("nama_produk"), names.value(id) }, { key("qty"), e.qty },
            { key("harga_modal_per_unit"), e.harga }, { key("diskon"), 0.0 }, { key("subtotal"), e.qty * e.harga },
            { key("catatan"), QString() } };
        line.movement = { { key("id_produk"), id }, { key("nama_produk"), names.value(id) },
            { key("jenis"), QStringLiteral("IN") }, { key("qty"), e.qty }, { key("harga_modal"), e.harga },
            { key("referensi"), QStringLiteral("Terima Konsinyasi") }, { key("no_faktur"), noFaktur },
            { key("no_referensi"), noFaktur },
            { key("keterangan"), QString(QStringLiteral("Titipan masuk dari ") + supplierName) }, { key("id_user"), 0 },
            { key("timestamp"), now } };
        lines << line;
    }
    // Starts as the generated number and is passed by address, so the repository can put a
    // different one there; the caller gets whatever it holds afterwards.
    QString stored = noFaktur;
    repo.simpanPembelian(header, lines, &stored, m_saveKey.keyFor(choiceOf(supplierName, catatan)));
    return stored;
}

// Builds the lines of a return. Unlike a receipt they have no header, total or detail row, just
// the stock change and its movement.
QString KonsinyasiStokModel::simpanRetur(
    BasePembelianRepository &repo, const QString &supplierName, const QString &catatan)
{
    const QString now = IsoDate::now();
    // The movement text uses the note when there is one and otherwise names the supplier.
    const QString keterangan = catatan.isEmpty()
        ? QString(QStringLiteral("Barang titipan dikembalikan ke ") + supplierName)
        : QString(QStringLiteral("Retur: ") + catatan);
    QHash<qint64, QString> names;
    for (int r = 0; r < m_products.rowCount(); ++r)
        names.insert(m_products.value(r, key("id")).toLongLong(), m_products.value(r, key("nama")).toString());
    QList<StokMasukLine> lines;
    for (const qint64 id : std::as_const(m_order)) {
        const Entry &e = m_entries[id];
        if (!(e.qty > 0))
            continue;
        StokMasukLine line;
        line.idProduk = id;
        // The sign differs on purpose: giving back 2 makes the stock change -2, while the movement
        // records a quantity of 2 with kind "OUT".
        line.qty = -e.qty;
        line.hargaModal = e.harga;
        line.movement = { { key("id_produk"), id }, { key("nama_produk"), names.value(id) },
            { key("jenis"), QStringLiteral("OUT") }, { key("qty"), e.qty }, { key("harga_modal"), e.harga },
            { key("referensi"), QStringLiteral("Retur Konsinyasi") }, { key("keterangan"), keterangan },
            { key("id_user"), 0 }, { key("timestamp"), now } };
        lines << line;
    }
    // The repository numbers the return inside its transaction.
    return repo.simpanReturKonsinyasi(lines,
        FakturHelper::codePart(QStringLiteral("RK")) + u'/' + FakturHelper::namePart(supplierName),
        m_saveKey.keyFor(choiceOf(supplierName, catatan)));
}
