/*
 * Works out what to reorder and how much, and hands the order on as a supplier message, report
 * rows or a filled purchase cart. load() sets the state from the products and settings: a quantity
 * for each product and a selection of the low ones. Quantities and selection are kept by product
 * id, while filtered() returns table rows and m_ids links the two. selectedItems() joins them into
 * rows carrying order_qty, the form that transfer() and the text and report methods take.
 */
#include "rekomendasi_kulakan.h"

#include "database/row_values.h"
#include "formats/rupiah.h"
#include "formats/shown_date.h"
#include "formats/typed_number.h"
#include "stock/pembelian_controller.h"

#include <QLocale>
#include <QSettings>
#include <QUrlQuery>
#include <cmath>

namespace {

using rowval::textform::real;

QString whole(double v)
{
    return QString::number(std::llround(v));
}

double itemQty(const QVariantMap &item)
{
    return rowval::textform::realOr(item, QStringLiteral("order_qty"), 1);
}

double itemCost(const QVariantMap &item)
{
    return rowval::textform::realOr(item, QStringLiteral("harga_modal"), 0);
}

QString namaOf(const QVariantMap &row)
{
    const QString nama = row.value(QStringLiteral("nama")).toString();
    return row.value(QStringLiteral("nama")).isNull() ? QStringLiteral("-") : nama;
}

} // namespace

RekomendasiKulakan::Settings RekomendasiKulakan::readSettings()
{
    const QSettings s;
    Settings out;
    out.alertMode = s.value(QStringLiteral("stok_alert_mode"), out.alertMode).toString();
    const QVariant qty = s.value(QStringLiteral("stok_alert_global_qty"));
    if (!qty.isNull() && rowval::isNumber(qty))
        out.globalQty = qty.toDouble();
    else if (!qty.isNull())
        out.globalQty = rowval::textform::real(qty);
    out.namaToko = s.value(QStringLiteral("toko_nama"), out.namaToko).toString();
    return out;
}

// The order matters: settings and table must be in place before the last loop, since batasStok()
// and isLowStock() read them, and m_ids must be filled by then. Quantities and ticks from before
// the load are lost.
void RekomendasiKulakan::load(RowTable produk, Rows pemasok, const Settings &settings)
{
    m_settings = settings;
    m_produk = std::move(produk);
    m_pemasok = std::move(pemasok);
    m_pemasokIndex.clear();
    for (int i = 0; i < m_pemasok.size(); ++i) {
        const QVariant id = m_pemasok[i].value(QStringLiteral("id"));
        if (!id.isNull())
            m_pemasokIndex.insert(rowval::textform::integer(id), i);
    }
    m_qty.clear();
    m_selected.clear();
    m_ids.clear();
    m_ids.reserve(m_produk.rowCount());
    for (qsizetype r = 0; r < m_produk.rowCount(); ++r)
        m_ids << rowval::strictIntOrText(m_produk.value(r, QStringLiteral("id")), QStringLiteral("id produk"));
    for (qsizetype r = 0; r < m_produk.rowCount(); ++r) {
        const qint64 id = m_ids[r];
        m_qty.insert(id, suggestedQty(real(m_produk.value(r, QStringLiteral("current_stock"))), batasStok(r)));
        if (isLowStock(r))
            m_selected.insert(id);
    }
}

std::optional<Row> RekomendasiKulakan::pemasokById(qint64 id) const
{
    const auto it = m_pemasokIndex.constFind(id);
    if (it == m_pemasokIndex.constEnd())
        return std::nullopt;
    return m_pemasok[*it];
}

qint64 RekomendasiKulakan::idAt(qsizetype row) const
{
    return m_ids.value(row);
}

// The product's own limit counts only outside global mode and when it is above 0; otherwise the
// global quantity is used.
double RekomendasiKulakan::batasStok(qsizetype row) const
{
    if (m_settings.alertMode == QLatin1String("global"))
        return m_settings.globalQty;
    const double own = real(m_produk.value(row, QStringLiteral("batas_stok")));
    return own > 0 ? own : m_settings.globalQty;
}

// A null use_stock counts as tracked; only a 0 takes the product out. Stock equal to the limit is
// already low: with a limit of 5, 5 is low and 6 is not.
bool RekomendasiKulakan::isLowStock(qsizetype row) const
{
    const QVariant useStock = m_produk.value(row, QStringLiteral("use_stock"));
    if (!useStock.isNull() && rowval::textform::integer(useStock) == 0)
        return false;
    return real(m_produk.value(row, QStringLiteral("current_stock"))) <= batasStok(row);
}

// Fills up to twice the limit but at least to 10, or to 15 without a limit. Stock 2.5 with limit 5
// needs 7.5 and gives 8. A need under 5 becomes 10: stock 8 with limit 5 needs 2 and gives 10.
// Negative stock is treated as 0, so it does not enlarge the order.
double RekomendasiKulakan::suggestedQty(double stock, double threshold)
{
    double target = threshold > 0 ? 2 * threshold : 15;
    if (target < 10)
        target = 10;
    const double need = stock > 0 ? target - stock : target;
    return std::ceil(need >= 5 ? need : 10);
}

bool RekomendasiKulakan::matchesSupplier(qsizetype row) const
{
    return !m_pemasokId || rowval::textform::integer(m_produk.value(row, QStringLiteral("id_pemasok"))) == *m_pemasokId;
}

// Returns the rows of m_produk that pass tab, supplier and search, in table order. The terlaris
// tab takes low products as well as sold ones; a tab name other than the two tested here filters
// nothing.
QList<int> RekomendasiKulakan::filtered() const
{
    QList<int> out;
    const QString query = m_search.toLower();
    for (int r = 0; r < m_produk.rowCount(); ++r) {
        if (m_tab == QLatin1String("kritis")) {
            if (!isLowStock(r))
                continue;
        } else if (m_tab == QLatin1String("terlaris")) {
            if (!(real(m_produk.value(r, QStringLiteral("total_terjual"))) > 0 || isLowStock(r)))
                continue;
        }
        if (!matchesSupplier(r))
            continue;
        if (!query.isEmpty() && !m_produk.value(r, QStringLiteral("nama")).toString().toLower().contains(query)
            && !m_produk.value(r, QStringLiteral("barcode")).toString().toLower().contains(query))
            continue;
        out << r;
    }
    return out;
}

// The supplier filter applies here but tab and search do not, so a ticked product stays in the
// order while a search hides it.
Rows RekomendasiKulakan::selectedItems() const
{
    Rows out;
    for (qsizetype r = 0; r < m_produk.rowCount(); ++r) {
        if (!m_selected.contains(m_ids[r]) || !matchesSupplier(r))
            continue;
        QVariantMap item = m_produk.row(r);
        item.insert(QStringLiteral("order_qty"), orderQty(m_ids[r]));
        out << item;
    }
    return out;
}

double RekomendasiKulakan::totalEstimasiModal() const
{
    double total = 0;
    for (const QVariantMap &item : selectedItems())
        total += itemQty(item) * itemCost(item);
    return total;
}

double RekomendasiKulakan::orderQty(qint64 id) const
{
    return m_qty.value(id, 10.0);
}

void RekomendasiKulakan::setSelected(qint64 id, bool on)
{
    if (on)
        m_selected.insert(id);
    else
        m_selected.remove(id);
}

bool RekomendasiKulakan::allSelected(const QList<int> &rows) const
{
    if (rows.isEmpty())
        return false;
    for (int r : rows) {
        if (!m_selected.contains(m_ids[r]))
            return false;
    }
    return true;
}

void RekomendasiKulakan::toggleSelectAll(const QList<int> &rows)
{
    // Decided once before the loop: a partly ticked list becomes fully ticked, and only a fully
    // ticked one is cleared. Rows outside the list keep their state.
    const bool off = allSelected(rows);
    for (int r : rows)
        setSelected(m_ids[r], !off);
}

void RekomendasiKulakan::plus(qint64 id)
{
    m_qty.insert(id, orderQty(id) + 1);
    m_selected.insert(id);
}

// At 1 or less it does nothing at all, not even tick the product; dropping a product goes through
// setSelected().
void RekomendasiKulakan::minus(qint64 id)
{
    const double q = orderQty(id);
    if (q <= 1)
        return;
    m_qty.insert(id, q - 1);
    m_selected.insert(id);
}

// The minus sign is taken off first so that a negative number can be told from unreadable text.
// With a current quantity of 4, "-3" and "0" give 1, "2,5" gives 2.5, and "abc", a lone "-" or an
// empty text give 4.
double RekomendasiKulakan::parseQty(const QString &text, double current)
{
    // A typed 0 or negative orders one; what does not read keeps the quantity.
    QString t = text.trimmed();
    const bool negative = t.startsWith(u'-');
    if (negative)
        t.remove(0, 1);
    const TypedNumber::Reading r = TypedNumber::quantity(t);
    if (!r.ok() || t.trimmed().isEmpty())
        return current;
    return !negative && *r.value > 0 ? *r.value : 1;
}

void RekomendasiKulakan::applyQtyText(qint64 id, const QString &text)
{
    m_qty.insert(id, parseQty(text, orderQty(id)));
    m_selected.insert(id);
}

QString RekomendasiKulakan::unitText(const QVariantMap &row)
{
    for (const char *key : { "satuan_nama", "satuan" }) {
        const QString v = row.value(QLatin1String(key)).toString();
        if (!v.isEmpty())
            return v;
    }
    return QStringLiteral("PCS");
}

QString RekomendasiKulakan::pemasokFilterName() const
{
    if (!m_pemasokId)
        return {};
    const std::optional<Row> p = pemasokById(*m_pemasokId);
    return p ? p->value(QStringLiteral("nama")).toString() : QString();
}

// The items should come from selectedItems(): a row without order_qty is ordered as 1. The
// asterisks are WhatsApp's bold marks and belong to the text.
QString RekomendasiKulakan::poText(const Rows &items, const QString &name, const QString &namaToko, const QDate &date)
{
    const QLocale en = ShownDate::locale();
    QString out;
    out += QStringLiteral("Halo *") + (name.isEmpty() ? QStringLiteral("Bapak/Ibu Supplier") : name)
        + QStringLiteral("*,\n");
    out += QStringLiteral("Berikut daftar pesanan barang (PO) dari *") + namaToko + QStringLiteral("* (")
        + en.toString(date, QStringLiteral("dd MMM yyyy")) + QStringLiteral("):\n");
    out += u'\n';
    int n = 0;
    for (const QVariantMap &item : items) {
        out += QString::number(++n) + QStringLiteral(". *") + namaOf(item) + QStringLiteral("* \u2014 ")
            + whole(itemQty(item)) + u' ' + unitText(item) + u'\n';
    }
    out += u'\n';
    out += QStringLiteral("Mohon informasi ketersediaan barang dan total tagihannya. Terima kasih \U0001F64F\n");
    return out;
}

// wa.me wants the international form in digits only. "0812-345" becomes "62812345" and "+62 812"
// becomes "62812"; a text without digits gives an empty number.
QString RekomendasiKulakan::waNumber(const QString &phone)
{
    QString digits;
    for (QChar c : phone) {
        if (c >= u'0' && c <= u'9')
            digits += c;
    }
    if (digits.startsWith(u'0'))
        digits = QStringLiteral("62") + digits.mid(1);
    return digits;
}

QUrl RekomendasiKulakan::waLink(const QString &number, const QString &text)
{
    // The number is digits only, the text fully percent-encoded.
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(text));
    // One arg() call fills both places in a single pass, so percent escapes in the text are not
    // taken for place markers. fromEncoded() is used because the text is already escaped.
    return QUrl::fromEncoded(QStringLiteral("https://wa.me/%1?text=%2").arg(number, encoded).toLatin1());
}

// The cart is emptied before the lines go in, which also drops the save key of an earlier
// purchase. A repeated product id among the items would replace its earlier line.
void RekomendasiKulakan::transfer(PembelianController &c, const Rows &items, const std::optional<Row> &supplier)
{
    c.initIfNeeded();
    c.kosongkanKeranjang();
    if (supplier)
        c.setSupplier(*supplier);
    for (const QVariantMap &item : items)
        c.tambahProdukKeKeranjang(item, itemCost(item), itemQty(item));
}

QString RekomendasiKulakan::pdfPeriod(const QDateTime &now, const QString &pemasokName)
{
    const QLocale en = ShownDate::locale();
    QString out = QStringLiteral("Tanggal: ") + en.toString(now, QStringLiteral("dd MMM yyyy HH:mm"));
    if (!pemasokName.isEmpty())
        out += QStringLiteral(" \u2022 Pemasok: ") + pemasokName;
    return out;
}

QStringList RekomendasiKulakan::pdfHeaders()
{
    return { QStringLiteral("No"), QStringLiteral("Nama Produk"), QStringLiteral("Sisa Stok"),
        QStringLiteral("Jumlah Order"), QStringLiteral("Harga Modal"), QStringLiteral("Subtotal Est.") };
}

// The cells must keep the column order of pdfHeaders(). Quantities are rounded only for display:
// 2.5 pieces at 1000 show as 3 with a subtotal of 2500.
QList<QStringList> RekomendasiKulakan::pdfRows(const Rows &items)
{
    QList<QStringList> rows;
    int n = 0;
    for (const QVariantMap &item : items) {
        const QString unit = unitText(item);
        rows << QStringList { QString::number(++n), namaOf(item),
            whole(rowval::textform::realOr(item, QStringLiteral("current_stock"), 0)) + u' ' + unit,
            whole(itemQty(item)) + u' ' + unit, Rupiah::format(itemCost(item)),
            Rupiah::format(itemQty(item) * itemCost(item)) };
    }
    return rows;
}

// The item count is the number of rows, not the sum of their quantities.
QStringList RekomendasiKulakan::pdfRingkasan(const Rows &items, const QString &preparedBy)
{
    double total = 0;
    for (const QVariantMap &item : items)
        total += itemQty(item) * itemCost(item);
    return { QStringLiteral("Total Macam Barang : ") + QString::number(items.size()) + QStringLiteral(" Item"),
        QStringLiteral("Estimasi Total Modal : ") + Rupiah::format(total),
        QStringLiteral("Disiapkan oleh : ") + preparedBy };
}
