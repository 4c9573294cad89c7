/*
 * Builds a purchase return as a cart of rows and hands it to the repository as one header with its
 * item rows. Adding a product and typing a quantity or price change the cart without checking it
 * against the stock; validate holds those rules, and proses runs it again before writing. No
 * source invoice is involved, so the header's origin number stays null. The cart survives a
 * successful proses, and the caller empties it with clearCart.
 */
#include "retur_beli_controller.h"

#include "database/db_error.h"
#include "database/row_values.h"
#include "formats/iso_date.h"
#include "formats/rupiah.h"
#include "repositories/base/base_retur_repository.h"
#include "services/permission_service.h"
#include "stock/retur_jual_controller.h"

#include <QDebug>
#include <cmath>

namespace {

QString nameOf(const Row &line)
{
    return line.value(QStringLiteral("nama")).toString();
}

} // namespace

ReturBeliController::ReturBeliController(BaseReturRepository &repo)
    : m_repo(repo)
{
}

bool ReturBeliController::mayCreate()
{
    return PermissionService::hasPermission(QStringLiteral("retur"), QStringLiteral("create_beli"));
}

void ReturBeliController::loadKasList()
{
    // A failed read is only logged and leaves the list and the selected cash type as they were, so
    // a return can still be made with "Kas" or the earlier choice.
    try {
        m_kas = m_repo.getJenisKas();
        // An empty list keeps the current name. Otherwise the first entry replaces whatever was
        // selected, also when the list is loaded again.
        if (!m_kas.isEmpty())
            m_selectedKas = m_kas.constFirst().value(QStringLiteral("nama")).toString();
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Error load kas list: ") + errorText(e);
    }
}

void ReturBeliController::addToCart(const Row &produk, const QStringList &imeis, double qty)
{
    const QVariant id = produk.value(QStringLiteral("id"));
    // A serial number given twice must count as one unit, because the size of this list becomes
    // the quantity of a new line.
    QStringList distinct;
    for (const QString &s : imeis) {
        if (!distinct.contains(s))
            distinct << s;
    }
    for (Row &line : m_cart) {
        if (line.value(QStringLiteral("id")) != id)
            continue;
        QStringList list = line.value(QStringLiteral("imei_list")).toStringList();
        // Without serial numbers the quantities add up: a line of 2 given 3 more becomes 5.
        if (distinct.isEmpty()) {
            line.insert(QStringLiteral("qty"), rowval::numberOr(line.value(QStringLiteral("qty"))) + qty);
            return;
        }
        for (const QString &s : distinct) {
            if (!list.contains(s))
                list << s;
        }
        // The quantity is recounted from the merged list, and the qty argument is not used: a line
        // with A and B that is given B and C ends with A, B, C and 3.
        line.insert(QStringLiteral("imei_list"), list);
        line.insert(QStringLiteral("qty"), double(list.size()));
        return;
    }
    // The refund starts at harga_modal and can be retyped through setRefundText. max_stock is the
    // stock at the moment of adding; adding the product again changes only the quantity and serial
    // numbers, not this figure.
    m_cart << Row { { QStringLiteral("id"), id }, { QStringLiteral("nama"), produk.value(QStringLiteral("nama")) },
        { QStringLiteral("qty"), distinct.isEmpty() ? qty : double(distinct.size()) },
        { QStringLiteral("refund_price"), rowval::textform::realOr(produk, QStringLiteral("harga_modal"), 0) },
        { QStringLiteral("max_stock"), rowval::textform::realOr(produk, QStringLiteral("current_stock"), 0) },
        { QStringLiteral("use_stock"), rowval::textform::realOr(produk, QStringLiteral("use_stock"), 1) != 0 },
        { QStringLiteral("imei_list"), distinct } };
}

void ReturBeliController::removeAt(int index)
{
    if (index >= 0 && index < m_cart.size())
        m_cart.removeAt(index);
}

TypedNumber::Reading ReturBeliController::setQtyText(int index, const QString &text)
{
    const TypedNumber::Reading r = TypedNumber::quantity(text);
    // A position outside the cart changes nothing, yet the reading still comes back as ok. A
    // quantity that differs from the number of serial numbers is accepted here and refused later
    // by validate.
    if (r.ok() && index >= 0 && index < m_cart.size())
        m_cart[index].insert(QStringLiteral("qty"), *r.value);
    return r;
}

TypedNumber::Reading ReturBeliController::setRefundText(int index, const QString &text)
{
    const TypedNumber::Reading r = TypedNumber::rupiah(text);
    if (r.ok() && index >= 0 && index < m_cart.size())
        m_cart[index].insert(QStringLiteral("refund_price"), *r.value);
    return r;
}

double ReturBeliController::totalRefund() const
{
    double total = 0;
    // Two units at 12500 and one at 5000 give 30000.
    for (const Row &line : m_cart)
        total += rowval::numberOr(line.value(QStringLiteral("qty")))
            * rowval::numberOr(line.value(QStringLiteral("refund_price")));
    return total;
}

QString ReturBeliController::validate() const
{
    if (m_cart.isEmpty())
        return QStringLiteral("Pilih barang terlebih dahulu");
    for (const Row &line : m_cart) {
        const double qty = rowval::numberOr(line.value(QStringLiteral("qty")));
        const double refund = rowval::numberOr(line.value(QStringLiteral("refund_price")));
        const double stock = rowval::numberOr(line.value(QStringLiteral("max_stock")));
        const qsizetype serials = line.value(QStringLiteral("imei_list")).toStringList().size();
        // Written as a negated comparison so that NaN is refused too; qty <= 0 would let it pass.
        // The refund check below works the same way.
        if (!(qty > 0))
            return QStringLiteral("Jumlah retur ") + nameOf(line) + QStringLiteral(" harus lebih dari 0.");
        if (!(refund >= 0))
            return QStringLiteral("Harga refund ") + nameOf(line) + QStringLiteral(" tidak boleh negatif.");
        // Comparing doubles exactly works here because the count is a whole number: 2 serial
        // numbers demand a quantity of exactly 2.
        if (serials > 0 && qty != double(serials))
            return QStringLiteral("Jumlah retur ") + nameOf(line)
                + QStringLiteral(" harus sama dengan jumlah IMEI yang dipilih (") + QString::number(serials)
                + QStringLiteral(").");
        // A product whose stock is not kept has no count to run out of.
        if (line.value(QStringLiteral("use_stock")).toBool() && qty > stock)
            return QStringLiteral("Stok ") + nameOf(line) + QStringLiteral(" tidak cukup (tersedia ")
                + Rupiah::quantity(stock) + QStringLiteral(").");
    }
    return {};
}

void ReturBeliController::proses(const QDateTime &at, const QString &keterangan)
{
    if (!mayCreate())
        throw DbError(QStringLiteral("Akses ditolak! Anda tidak memiliki izin retur pembelian."));
    // Refusals are thrown before the rows are built, with the text of validate as the message for
    // the user.
    const QString refused = validate();
    if (!refused.isEmpty())
        throw DbError(refused);
    Rows items;
    for (const Row &line : m_cart) {
        const double qty = rowval::numberOr(line.value(QStringLiteral("qty")));
        const double price = rowval::numberOr(line.value(QStringLiteral("refund_price")));
        items << Row { { QStringLiteral("id_produk"), line.value(QStringLiteral("id")) },
            { QStringLiteral("nama_produk"), line.value(QStringLiteral("nama")) }, { QStringLiteral("qty"), qty },
            { QStringLiteral("harga_satuan"), price }, { QStringLiteral("subtotal"), qty * price },
            { QStringLiteral("alasan"), QStringLiteral("Retur Beli") },
            { QStringLiteral("imei_list"), line.value(QStringLiteral("imei_list")) } };
    }
    const Row header { { QStringLiteral("jenis"), QStringLiteral("BELI") },
        { QStringLiteral("no_retur"), ReturJualController::noRetur(QStringLiteral("RB/"), at) },
        { QStringLiteral("no_faktur_asal"), QVariant() }, { QStringLiteral("tanggal"), IsoDate::toText(at) },
        { QStringLiteral("total_nominal"), totalRefund() },
        { QStringLiteral("keterangan"), keterangan.isEmpty() ? QStringLiteral("Retur Beli Flexible") : keterangan },
        { QStringLiteral("jenis_kas"), m_selectedKas } };
    // The same return pressed again (its answer was lost) carries the same
    // key: the store finds it stored and throws AlreadyStored.
    QVariantList choice { m_selectedKas, header.value(QStringLiteral("keterangan")) };
    for (const Row &item : std::as_const(items)) {
        for (const char *k : { "id_produk", "qty", "harga_satuan" })
            choice << item.value(QString::fromLatin1(k));
        choice << item.value(QStringLiteral("imei_list")).toStringList().join(u',');
    }
    m_repo.insertReturTransaction(items, header, std::nullopt, m_saveKey.keyFor(choice));
    // Reached only when the insert did not throw. After a failure the key stays held, so pressing
    // again with the same choice can reuse it; after a success an identical later return needs a
    // key of its own.
    m_saveKey.clear();
}
