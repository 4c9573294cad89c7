/*
 * Brings the sales screen to a usable state and keeps its product catalogue current: settings,
 * permissions, lists, cash session, search and the rules for a tapped product. Products live once,
 * in the table m_produk, and the rest reaches them through positions: m_allRows lists the rows
 * that can be sold, m_cache narrows those to the chosen category, and search results point back
 * into m_allRows. Replacing m_produk therefore has to be followed by rebuildSearchIndex, which
 * also reapplies the category filter and reruns a typed search. Changes of single cells, such as
 * fresh stock, leave these positions as they are. Views learn of new state through changed(),
 * while notices and dialogs have signals of their own.
 */
#include "penjualan_controller.h"

#include "checkout/checkout_prefs.h"
#include "checkout/receipt_printer.h"
#include "database/db_error.h"
#include "database/row_values.h"
#include "formats/text_key.h"
#include "models/user.h"
#include "repositories/base/base_kas_sesi_repository.h"
#include "repositories/base/base_salesman_repository.h"
#include "repositories/base/base_transaksi_repository.h"
#include "services/auth_service.h"
#include "services/permission_service.h"
#include "settings/store_profile.h"

#include <QDebug>
#include <QSet>
#include <cstdlib>

using namespace rowval;

// Each step of the start-up runs on its own: one that fails is named in the
// one warning at the end and the others still load.
bool PenjualanController::startStep(const QString &name, const std::function<void()> &step)
{
    // Absorbs std::exception and what derives from it; anything else thrown by the step passes
    // through to the caller. The return value tells whether the step ran to its end, though the
    // start-up goes on either way.
    try {
        step();
        return true;
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("❌ Error di _initController: ") + name + QStringLiteral(": ")
                + errorText(e);
        // initIfNeeded joins these names into its warning, so a step's name is text the cashier
        // reads.
        m_gagalDimuat.append(name);
        return false;
    }
}

// Has two paths: a short one that refreshes what may have changed while the page was away, and a
// full load of everything.
void PenjualanController::initIfNeeded()
{
    // The short path needs products in m_cache and at least one payment type. If either is empty,
    // for example after a failed start, opening the page again repeats the whole load, which is
    // what the warning at the end asks the cashier to do.
    if (!m_isLoading && !m_cache.isEmpty() && !m_daftarJenisKas.isEmpty()) {
        // A new sale prices with what the shop holds now (another PC may
        // have changed the tax); a cart already rung up keeps its prices.
        if (m_keranjang.isEmpty())
            loadMoneySettings();
        checkActiveSession();
        refreshSewaStatus();
        checkClock();
        return;
    }
    qDebug().noquote() << QStringLiteral("[PenjualanController] initIfNeeded() dijalankan");
    // Set and announced before the first read, so that views can show the loading state while the
    // steps below run.
    m_isLoading = true;
    // Names left from an earlier run would otherwise show up again in this run's warning.
    m_gagalDimuat.clear();
    emit changed();

    // All four flags share one step: if a lookup throws, the flags already assigned keep their new
    // value and the later ones keep the one they had.
    startStep(QStringLiteral("izin"), [this] {
        m_canVoid = PermissionService::hasPermission(QStringLiteral("penjualan"), QStringLiteral("void"));
        m_canEditPrice = PermissionService::hasPermission(QStringLiteral("penjualan"), QStringLiteral("edit_price"));
        m_canEditDiscount
            = PermissionService::hasPermission(QStringLiteral("penjualan"), QStringLiteral("edit_discount"));
        m_canReload = PermissionService::hasPermission(QStringLiteral("penjualan"), QStringLiteral("reload"));
    });

    // The preferences first: the product cache and the prices depend on them.
    loadMoneySettings();
    const QString printer = CheckoutPrefs::text(QStringLiteral("printer_address"));
    // Handled outside startStep, so a printer that is switched off is not listed among the data
    // that failed to load.
    if (!printer.isEmpty() && m_printer) {
        // The cashier is told only of a printer that answered.
        try {
            if (m_printer->connectToSavedPrinter())
                emit notice(Notice::Success, QStringLiteral("Printer Terhubung Otomatis"));
            else
                qDebug().noquote() << QStringLiteral("[PenjualanController] Gagal auto-connect printer ❌");
        } catch (const std::exception &e) {
            qWarning().noquote() << QStringLiteral("[PenjualanController] Error auto-connect printer: ") + errorText(e);
        }
    }
    m_hargaTingkatMode = CheckoutPrefs::text(QStringLiteral("harga_tingkat_mode"), QStringLiteral("pelanggan"));
    m_modePencarian = CheckoutPrefs::text(QStringLiteral("mode_pencarian_penjualan"), QStringLiteral("nama"));
    qDebug().noquote() << QStringLiteral("[PenjualanController] Mode pencarian: ") + m_modePencarian;
    m_fiturShift = CheckoutPrefs::flag(QStringLiteral("toko_fitur_zorvo_sesi"));
    qDebug().noquote() << QStringLiteral("[PenjualanController] Fitur shift aktif: ")
            + (m_fiturShift ? QStringLiteral("true") : QStringLiteral("false"));
    m_levelHargaDefault = CheckoutPrefs::whole(QStringLiteral("toko_level_harga"), 1);
    qDebug().noquote() << QStringLiteral("[PenjualanController] Mode harga bertingkat: ") + m_hargaTingkatMode
            + QStringLiteral(" (Level ") + QString::number(m_levelHargaDefault) + QStringLiteral(")");
    m_fiturPekerja = CheckoutPrefs::flag(QStringLiteral("toko_fitur_pekerja"));
    m_komisiGlobal = CheckoutPrefs::number(QStringLiteral("toko_komisi_global"), 0);
    m_fiturSalesman = CheckoutPrefs::flag(QStringLiteral("toko_fitur_salesman"));
    m_splitPaymentEnabled = CheckoutPrefs::flag(QStringLiteral("enable_split_payment"));
    // A full load drops split payment parts entered earlier, whatever the preference says.
    m_isSplitPayment = false;
    m_splitPayments.clear();

    // Steps from here on are independent of each other, but they need the preferences read above:
    // m_fiturPekerja, m_fiturSalesman and m_fiturShift decide which of them do any work.
    startStep(QStringLiteral("produk"), [this] { fillProdukCache(); });
    startStep(QStringLiteral("jenis kas"), [this] { fillJenisKas(); });
    // With the feature off the list is not read at all, which saves the query and cannot produce a
    // load failure.
    if (m_fiturPekerja)
        startStep(QStringLiteral("pekerja"), [this] { m_daftarPekerja = m_transaksiRepo->getAllPekerjaAktif(); });
    if (m_fiturSalesman)
        startStep(QStringLiteral("salesman"), [this] { m_daftarSalesman = m_salesmanRepo->getAllSalesman(false); });
    startStep(QStringLiteral("kategori"), [this] { m_daftarKategori = m_transaksiRepo->loadKategori(); });
    startStep(QStringLiteral("sesi kas"), [this] {
        // Without the shift feature no session may stay attached, so an id from an earlier load is
        // removed rather than kept.
        if (!m_fiturShift) {
            m_sessionId.reset();
            return;
        }
        const auto &user = AuthService::currentUser();
        // With nobody logged in the lookup is made for user 0.
        const auto session = m_kasSesiRepo->getActiveSession(user ? user->id : 0);
        m_sessionId = session ? session->id : std::nullopt;
    });

    // Loading ends before checkClock and the warning, because slots connected directly to their
    // signals run at once and should find a finished load.
    m_isLoading = false;
    qDebug().noquote() << QStringLiteral("[PenjualanController] isLoading = false ✅");
    checkClock();
    // One notice for the whole run: if the products and categories failed, it lists "produk,
    // kategori".
    if (!m_gagalDimuat.isEmpty()) {
        emit notice(Notice::Warning,
            QStringLiteral("Sebagian data kasir gagal dimuat: ") + m_gagalDimuat.join(QStringLiteral(", "))
                + QStringLiteral(". Coba buka ulang halaman penjualan."));
    }
    emit changed();
}

// Reads tax and service charge into m_money. It runs at full load and also when the page is opened
// again with an empty cart.
void PenjualanController::loadMoneySettings()
{
    // The refresh is optional and comes first, so the reads below see what it brought in. If it
    // throws, startStep records the failure and the reads still take place with the stored values.
    if (m_refreshShopSettings)
        startStep(QStringLiteral("pengaturan toko"), m_refreshShopSettings);
    m_money.pajakPersen = StoreProfile::storedTaxPercent();
    qDebug().noquote() << QStringLiteral("[PenjualanController] Pajak default dari Info Toko: ")
            + QString::number(m_money.pajakPersen) + QStringLiteral("%");
    m_money.serviceChargeAktif = CheckoutPrefs::flag(QStringLiteral("toko_service_charge_active"));
    m_money.serviceChargeMode
        = CheckoutPrefs::text(QStringLiteral("toko_service_charge_mode"), QStringLiteral("percent"));
    m_money.serviceChargeValue = CheckoutPrefs::number(QStringLiteral("toko_service_charge_value"), 0);
}

// Lets exceptions through, so each caller chooses what a failure means: startStep reports it,
// loadAllProduk empties the list. As m_produk is assigned only after a successful read, a failed
// query leaves the old table together with its old index.
void PenjualanController::fillProdukCache()
{
    // Has to be set before rebuildSearchIndex, which uses it to decide whether rental products are
    // listed.
    m_fiturSewa = CheckoutPrefs::flag(QStringLiteral("toko_fitur_sewa"));
    m_jumlahSewaAktif = m_fiturSewa ? m_transaksiRepo->countActiveSewa() : 0;
    // Every category at once: a change of category only filters what is
    // loaded, so it reads nothing from the database.
    m_produk = m_transaksiRepo->loadProdukTableForZorvo(std::nullopt);
    rebuildSearchIndex();
}

// Full reload for use outside the start-up; it does not throw on a failed read but ends with an
// empty catalogue.
void PenjualanController::loadAllProduk()
{
    try {
        fillProdukCache();
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("❌ Gagal loadAllProduk: ") + errorText(e);
        // Table and index are emptied together. Clearing the table alone would leave m_allRows and
        // m_cache pointing at rows that no longer exist.
        m_produk = RowTable();
        rebuildSearchIndex();
    }
    emit changed();
}

// Updates the stock column in place. Rows neither move nor disappear, so the index needs no
// rebuild and the category and search stay as they are.
void PenjualanController::refreshStokProduk()
{
    const int stockCol = m_produk.columnIndex(key("current_stock"));
    const int idCol = m_produk.columnIndex(key("id"));
    // Without these columns or without rows there is nothing to update in place, so the full load
    // takes over.
    if (stockCol < 0 || idCol < 0 || m_produk.rowCount() == 0) {
        loadAllProduk();
        return;
    }
    try {
        const RowTable stock = m_transaksiRepo->loadStokProduk();
        // Every loaded row, not only the category shown: another category's
        // figures must be current when it is chosen.
        QHash<qint64, qsizetype> rowOf;
        // Maps product id to table row. m_byId would not do here, since it leaves out archived
        // products and hidden rentals.
        rowOf.reserve(m_produk.rowCount());
        for (qsizetype r = 0; r < m_produk.rowCount(); ++r)
            rowOf.insert(intOr(m_produk.cell(r, idCol), 0), r);
        // Column 0 of the stock result is the product id and column 1 the stock. A product missing
        // from the loaded table is skipped, since adding one takes a full load.
        for (qsizetype r = 0; r < stock.rowCount(); ++r) {
            const auto it = rowOf.constFind(stock.cell(r, 0).toLongLong());
            if (it != rowOf.cend())
                m_produk.setCell(*it, stockCol, stock.cell(r, 1));
        }
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("❌ Gagal loadAllProduk: ") + errorText(e);
        // The full load replaces any mixture of old and new figures; it emits changed() itself,
        // hence the return.
        loadAllProduk();
        return;
    }
    emit changed();
}

// Unites the ids in m_produkAsal with those of the physical cart lines. Being a set, it names a
// product once even when several lines hold it.
QSet<qint64> PenjualanController::soldProducts() const
{
    QSet<qint64> ids = m_produkAsal;
    for (const Row &line : m_keranjang) {
        // Digital lines have no row in the product table, so asking for their stock would be
        // pointless.
        if (const qint64 id = intOr(line.value(key("id")), 0); id > 0 && !isDigital(line))
            ids.insert(id);
    }
    return ids;
}

// Brings the stock of the moved products up to date without reading the whole catalogue. With
// moved {3, 5} and known {3: 7}, product 3 gets 7 directly and only product 5 is read from the
// database.
void PenjualanController::takeSoldStock(const QSet<qint64> &moved, const QHash<qint64, double> &known)
{
    const int stockCol = m_produk.columnIndex(key("current_stock"));
    if (stockCol < 0 || m_produk.rowCount() == 0) {
        loadAllProduk();
        return;
    }
    // Goes from id to index position to table row. Products left out of the index have no entry in
    // m_byId and are passed over.
    auto put = [&](qint64 id, const QVariant &stock) {
        const auto it = m_byId.constFind(id);
        if (it != m_byId.cend())
            m_produk.setCell(m_allRows[*it], stockCol, stock);
    };
    QList<qint64> toRead;
    for (const qint64 id : moved) {
        const auto it = known.constFind(id);
        if (it == known.cend())
            toRead.append(id);
        else
            put(id, *it);
    }
    try {
        const RowTable stock = m_transaksiRepo->loadStokProduk(toRead);
        for (qsizetype r = 0; r < stock.rowCount(); ++r)
            put(stock.cell(r, 0).toLongLong(), stock.cell(r, 1));
    } catch (const std::exception &e) {
        // Stored already; the tiles catch up at the next tap or load.
        qWarning().noquote() << QStringLiteral("❌ Gagal membaca stok produk terjual: ") + errorText(e);
    }
    emit changed();
}

// Copies a freshly read product over its table row, matching columns by name. Columns missing from
// the stored row keep their value, and the row keeps its position. It emits nothing, so the caller
// has to announce the change.
void PenjualanController::takeStoredProduk(const Row &stored)
{
    const int idCol = m_produk.columnIndex(key("id"));
    const qint64 id = intOr(stored.value(key("id")), 0);
    // Id 0 stands for a row without a usable id and must not match a table row that also lacks
    // one.
    if (idCol < 0 || id == 0)
        return;
    for (qsizetype r = 0; r < m_produk.rowCount(); ++r) {
        if (intOr(m_produk.cell(r, idCol), 0) != id)
            continue;
        const QStringList &columns = m_produk.columns();
        for (int c = 0; c < columns.size(); ++c) {
            const auto it = stored.constFind(columns[c]);
            if (it != stored.cend())
                m_produk.setCell(r, c, *it);
        }
        return;
    }
}

// Reads each physical product in the cart again, once per product, and updates the catalogue row;
// the cart lines themselves are not altered.
void PenjualanController::refreshProdukKeranjang()
{
    QSet<qint64> ids;
    for (const Row &line : m_keranjang) {
        if (const qint64 id = intOr(line.value(key("id")), 0); id > 0 && !isDigital(line))
            ids.insert(id);
    }
    try {
        for (const qint64 id : std::as_const(ids)) {
            // A product the database no longer returns keeps its loaded row. If a read throws, the
            // remaining products are skipped, while those already taken stay updated.
            if (const auto stored = m_transaksiRepo->getProdukById(id))
                takeStoredProduk(*stored);
        }
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("❌ Gagal membaca ulang produk keranjang: ") + errorText(e);
    }
    emit changed();
}

// Takes a row number of m_produk, not a position in m_cache or m_allRows. Out of range gives an
// empty row.
Row PenjualanController::tableRow(qsizetype r) const
{
    Row row;
    if (r < 0 || r >= m_produk.rowCount())
        return row;
    const QStringList &columns = m_produk.columns();
    for (int c = 0; c < columns.size(); ++c)
        row.insert(columns[c], m_produk.cell(r, c));
    return row;
}

// Here the index is a position in the category list, which m_cache turns into a table row.
Row PenjualanController::produkAt(int index) const
{
    if (index < 0 || index >= m_cache.size())
        return {};
    return tableRow(m_cache[index]);
}

// Finds products of the chosen category only: one that is loaded but filtered out gives nullopt,
// just like an unknown id.
std::optional<Row> PenjualanController::produkById(qint64 id) const
{
    const int position = positionOfId(id);
    if (position < 0)
        return std::nullopt;
    return produkAt(position);
}

Row PenjualanController::hasilPencarianAt(int index) const
{
    // Digital results come first, then products. With 2 digital results, index 3 reads entry 1 of
    // m_hasilProduk.
    if (index < m_hasilDigital.size())
        return m_hasilDigital[index];
    // The default of -1 turns an index past the end into an empty row.
    const int product = m_hasilProduk.value(index - int(m_hasilDigital.size()), -1);
    return product < 0 || product >= m_allRows.size() ? Row {} : tableRow(m_allRows[product]);
}

Rows PenjualanController::hasilPencarian() const
{
    Rows all;
    for (int i = 0; i < jumlahHasilPencarian(); ++i)
        all.append(hasilPencarianAt(i));
    return all;
}

// Builds the parallel lists over the sellable products: the same position in m_allRows,
// m_allNamaLower, m_allBarcodeLower and m_allKategori means the same product. A new list of this
// kind must be cleared and appended to alongside them, or the positions drift apart.
void PenjualanController::rebuildSearchIndex()
{
    m_allRows.clear();
    m_allNamaLower.clear();
    m_allBarcodeLower.clear();
    m_allKategori.clear();
    m_byBarcode.clear();
    m_byId.clear();
    const int idCol = m_produk.columnIndex(key("id"));
    const int namaCol = m_produk.columnIndex(key("nama"));
    const int barcodeCol = m_produk.columnIndex(key("barcode"));
    const int activeCol = m_produk.columnIndex(key("is_active"));
    const int sewaCol = m_produk.columnIndex(key("is_sewa"));
    const int kategoriCol = m_produk.columnIndex(key("kategori_id"));
    m_allRows.reserve(m_produk.rowCount());
    m_allNamaLower.reserve(m_produk.rowCount());
    m_allBarcodeLower.reserve(m_produk.rowCount());
    m_allKategori.reserve(m_produk.rowCount());
    for (qsizetype r = 0; r < m_produk.rowCount(); ++r) {
        // Archived products are not sold; rentals only with the rental feature.
        const QVariant active = m_produk.cell(r, activeCol);
        // A null is_active counts as active; only a stored 0 hides the product.
        if (!active.isNull() && intOr(active, 1) == 0)
            continue;
        if (!m_fiturSewa && intOr(m_produk.cell(r, sewaCol), 0) == 1)
            continue;
        // The position in the sellable lists, which falls behind the table row after the first
        // skipped product: if row 0 is archived, row 1 gets index 0.
        const int index = int(m_allRows.size());
        m_allRows.append(int(r));
        m_allKategori.append(intOr(m_produk.cell(r, kategoriCol), 0));
        // Lowercased once here, so that each typed letter costs only a substring test per product.
        m_allNamaLower.append(textOr(m_produk.cell(r, namaCol), QString()).toLower());
        const QString barcode = textOr(m_produk.cell(r, barcodeCol), QString());
        m_allBarcodeLower.append(barcode.toLower());
        // For a barcode used twice, the first product wins. The key keeps its letter case, unlike
        // the list used for searching.
        if (!barcode.isEmpty() && !m_byBarcode.contains(barcode))
            m_byBarcode.insert(barcode, index);
        const qint64 id = intOr(m_produk.cell(r, idCol), 0);
        if (!m_byId.contains(id))
            m_byId.insert(id, index);
    }
    // Has to come before cariProduk, which searches the filtered lists and needs m_cacheToAll to
    // match the new positions.
    applyKategoriFilter();
    // The results named products of the old load: find them again.
    m_hasilProduk.clear();
    if (!m_search.isEmpty())
        cariProduk();
}

// Derives the category view from the sellable lists, without a database read or a signal. With
// categories 5, 7, 5 and filter 5, m_cacheToAll becomes 0, 2 and m_allToCache becomes 0, -1, 1.
void PenjualanController::applyKategoriFilter()
{
    m_cache.clear();
    m_cacheToAll.clear();
    m_namaLower.clear();
    m_barcodeLower.clear();
    // -1 marks a product outside the chosen category; the loop overwrites it for those that
    // belong.
    m_allToCache.fill(-1, m_allRows.size());
    const qsizetype n = m_allRows.size();
    // Room for all products is reserved only without a filter, as the number of matches is not
    // known beforehand.
    m_cache.reserve(m_kategoriFilter ? 0 : n);
    for (qsizetype i = 0; i < n; ++i) {
        if (m_kategoriFilter && m_allKategori[i] != *m_kategoriFilter)
            continue;
        m_allToCache[i] = int(m_cache.size());
        m_cache.append(m_allRows[i]);
        m_cacheToAll.append(int(i));
        m_namaLower.append(m_allNamaLower[i]);
        m_barcodeLower.append(m_allBarcodeLower[i]);
    }
}

// Exact, case-sensitive match that returns a position in m_cache, or -1 when the chosen category
// has no product with this code.
int PenjualanController::positionOfBarcode(const QString &barcode) const
{
    const auto it = m_byBarcode.constFind(barcode);
    if (it == m_byBarcode.cend())
        return -1;
    if (const int position = m_allToCache.value(*it, -1); position >= 0)
        return position;
    // The first product with this code is in another category; a later one
    // with the same code may be in this one.
    const int barcodeCol = m_produk.columnIndex(key("barcode"));
    // Goes through the category row by row, which happens only when the code is known but its
    // first product is filtered out.
    for (int p = 0; p < m_cache.size(); ++p) {
        if (m_produk.cell(m_cache[p], barcodeCol).toString() == barcode)
            return p;
    }
    return -1;
}

// Returns -1 both for an unknown id and for a product outside the chosen category.
int PenjualanController::positionOfId(qint64 id) const
{
    const auto it = m_byId.constFind(id);
    return it == m_byId.cend() ? -1 : m_allToCache.value(*it, -1);
}

void PenjualanController::refreshSewaStatus()
{
    try {
        m_fiturSewa = CheckoutPrefs::flag(QStringLiteral("toko_fitur_sewa"));
        // If the count throws, the feature flag is already the new one while the number of active
        // rentals stays at the last known figure.
        m_jumlahSewaAktif = m_fiturSewa ? m_transaksiRepo->countActiveSewa() : 0;
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("[PenjualanController] Error refreshSewaStatus: ") + errorText(e);
    }
    emit changed();
}

void PenjualanController::loadKategori()
{
    try {
        m_daftarKategori = m_transaksiRepo->loadKategori();
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("❌ loadKategori error: ") + errorText(e);
        // A failed reload shows no categories here, whereas the start-up step keeps the list it
        // had.
        m_daftarKategori.clear();
    }
    emit changed();
}

// Fills the list of payment types and picks the preselected one. Failures are logged here and then
// passed on to the caller.
void PenjualanController::fillJenisKas()
{
    try {
        // One read: the active ones (all when none is), the default first.
        const Rows all = m_transaksiRepo->getJenisKasList(false);
        Rows active;
        std::optional<Row> byDefault;
        for (const Row &r : all) {
            if (intOr(r.value(key("is_active")), 0) == 1)
                active.append(r);
            // If several rows are marked as default, the first in the order returned is taken.
            if (!byDefault && intOr(r.value(key("is_default")), 0) == 1)
                byDefault = r;
        }
        m_daftarJenisKas = active.isEmpty() ? all : active;
        // Without a default row no id is preselected and the name becomes "Tunai". A default row
        // whose name is null keeps its id but borrows the name of the first listed type.
        m_idJenisKas = byDefault ? std::optional<qint64>(intOr(byDefault->value(key("id")), 0)) : std::nullopt;
        if (!byDefault)
            m_jenisKas = QStringLiteral("Tunai");
        else if (const QVariant nama = byDefault->value(key("nama")); !nama.isNull())
            m_jenisKas = nama.toString();
        else
            m_jenisKas = m_daftarJenisKas.isEmpty()
                ? QStringLiteral("Kas")
                : textOr(m_daftarJenisKas.first().value(key("nama")), QStringLiteral("Kas"));
        qDebug().noquote() << QStringLiteral("[PenjualanController] JenisKas loaded: ")
                + QString::number(m_daftarJenisKas.size()) + QStringLiteral(", default: ") + m_jenisKas;
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("❌ loadJenisKas error: ") + errorText(e);
        m_daftarJenisKas.clear();
        m_jenisKas = QStringLiteral("Kas");
        // Thrown again after the fallback is set, so that startStep can name the step in the
        // cashier's warning; loadJenisKas swallows it instead.
        throw;
    }
}

void PenjualanController::loadJenisKas()
{
    try {
        fillJenisKas();
    } catch (const std::exception &) {
        // logged; the till sells under "Kas"
    }
    emit changed();
}

// Looks the session up again when the page is reopened, going by the shift setting read at the
// last full load.
void PenjualanController::checkActiveSession()
{
    if (!m_fiturShift) {
        m_sessionId.reset();
        return;
    }
    try {
        const auto &user = AuthService::currentUser();
        const auto session = m_kasSesiRepo->getActiveSession(user ? user->id : 0);
        m_sessionId = session ? session->id : std::nullopt;
    } catch (const std::exception &e) {
        // A failed lookup keeps the last known session id, so a short database fault does not end
        // the session on screen.
        qWarning().noquote() << QStringLiteral("[PenjualanController] Error checking session: ") + errorText(e);
    }
    emit changed();
}

QString PenjualanController::clockWarningText(qint64 skewSeconds)
{
    // To the nearest minute: the clocks are read a round trip apart.
    const qint64 off = (std::abs(skewSeconds) + 30) / 60;
    // Splits the rounded minutes. A skew of 93784 seconds gives 1563 minutes, hence 1 day, 2 hours
    // and 3 minutes; parts that are zero are left out.
    const qint64 days = off / 1440;
    const qint64 hours = off % 1440 / 60;
    const qint64 minutes = off % 60;
    QStringList parts;
    if (days > 0)
        parts << QString::number(days) + QStringLiteral(" hari");
    if (hours > 0)
        parts << QString::number(hours) + QStringLiteral(" jam");
    // Ensures at least one part: a skew of 20 seconds rounds to zero and reads "0 menit".
    if (minutes > 0 || parts.isEmpty())
        parts << QString::number(minutes) + QStringLiteral(" menit");
    return QStringLiteral("Jam komputer ini ") + parts.join(u' ')
        + (skewSeconds > 0 ? QStringLiteral(" lebih cepat") : QStringLiteral(" lebih lambat"))
        + QStringLiteral(" dari jam server toko. Penjualan dari komputer ini akan tercatat pada tanggal dan jam yang "
                         "salah. Perbaiki tanggal, jam dan zona waktu komputer ini sebelum berjualan.");
}

// Only informs the cashier and does not block selling. No dialog appears when the server gives no
// time or the difference is exactly at the tolerance.
void PenjualanController::checkClock()
{
    try {
        const std::optional<qint64> skew = m_kasSesiRepo->clockSkewSeconds();
        if (skew && std::abs(*skew) > kClockToleranceSeconds)
            emit dialogRequested(QStringLiteral("Jam Komputer Tidak Sesuai"), clockWarningText(*skew));
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("[PenjualanController] Jam server tidak dapat dibaca: ") + errorText(e);
    }
}

void PenjualanController::setKategoriFilter(std::optional<qint64> idKategori)
{
    // No value means all categories.
    m_kategoriFilter = idKategori;
    applyKategoriFilter();
    // A search already typed now answers for the text within the new chip.
    if (!m_search.isEmpty())
        cariProduk();
    emit changed();
}

// ---- search -----------------------------------------------------------------

Row PenjualanController::digitalRow(const Row &v) const
{
    // Shapes a voucher like a product row so that search results and cart can treat both alike. A
    // field that is null and one that is missing both count as absent.
    auto has = [&](const char *name) { return !v.value(key(name)).isNull() && v.value(key(name)).isValid(); };
    bool ok = false;
    const qint64 voId = has("vo_id") ? v.value(key("vo_id")).toString().trimmed().toLongLong(&ok) : 0;
    const QString op = has("op_nama") ? v.value(key("op_nama")).toString().trimmed() : QString();
    const QString nominal = has("vo_nominal") ? v.value(key("vo_nominal")).toString().trimmed() : QString();
    QString nama;
    // Avoids naming the operator twice: operator "Abc" with "abc 10" stays "abc 10", while "10"
    // becomes "Abc 10".
    if (op.isEmpty() || nominal.toLower().startsWith(op.toLower()))
        nama = nominal;
    else
        nama = QString(op + QStringLiteral(" ") + nominal).trimmed();
    bool priceOk = false;
    double harga = has("vo_harga") ? v.value(key("vo_harga")).toString().trimmed().toDouble(&priceOk) : 0;
    if (!priceOk || !std::isfinite(harga))
        harga = 0;
    Row r;
    // Voucher ids are negated to keep them apart from product ids: voucher 42 becomes -42. A
    // missing or unreadable id gets the fixed negative value.
    r.insert(key("id"), ok ? -voId : qint64(-999999));
    r.insert(key("is_digital"), 1);
    r.insert(key("vo_id"), v.value(key("vo_id")));
    r.insert(key("op_id"), v.value(key("op_id")));
    r.insert(key("op_produk"), has("op_produk") ? v.value(key("op_produk")) : QVariant(QString()));
    r.insert(key("op_cek"), has("op_cek") ? v.value(key("op_cek")) : QVariant(QStringLiteral("0")));
    // The operator's op_cek takes precedence, then the voucher's own cek_vo_id, then "0".
    r.insert(key("cek_vo_id"),
        has("op_cek") ? v.value(key("op_cek"))
                      : (has("cek_vo_id") ? v.value(key("cek_vo_id")) : QVariant(QStringLiteral("0"))));
    r.insert(key("barcode"), has("vo_kode") ? v.value(key("vo_kode")).toString() : QString());
    r.insert(key("nama"), nama);
    r.insert(key("harga_jual"), harga);
    r.insert(key("harga_modal"), harga);
    r.insert(key("current_stock"), 9999);
    r.insert(key("use_stock"), 0);
    r.insert(key("use_serial_number"), 0);
    return r;
}

void PenjualanController::runSearchListener()
{
    if (m_modePencarian != QLatin1String("barcode"))
        return; // cariProduk follows
    // A line end marks a complete code. Until one arrives nothing is looked up here, so a
    // half-typed code adds nothing to the cart.
    if (m_search.endsWith(u'\n') || m_search.endsWith(u'\r')) {
        const QString code = m_search.trimmed();
        // The code is copied first and the field emptied before processing, so the next scan
        // starts with a blank text.
        m_search.clear();
        m_hasilDigital.clear();
        m_hasilProduk.clear();
        prosesBarcodeFull(code);
        emit changed();
    }
}

// Rebuilds both result lists from the current text; an empty text simply leaves them empty.
// Products are searched within the chosen category, vouchers regardless of it.
void PenjualanController::cariProduk()
{
    const QString q = m_search.trimmed().toLower();
    m_hasilDigital.clear();
    m_hasilProduk.clear();
    if (!q.isEmpty()) {
        // Any mode other than "nama" searches barcodes, where vouchers are not offered.
        if (m_modePencarian == QLatin1String("nama")) {
            for (const Row &v : m_ppobVoucher) {
                if (textOr(v.value(key("vo_nominal")), QString()).toLower().contains(q)
                    || textOr(v.value(key("op_nama")), QString()).toLower().contains(q))
                    m_hasilDigital.append(digitalRow(v));
            }
            for (int i = 0; i < m_namaLower.size(); ++i) {
                if (m_namaLower[i].contains(q))
                    m_hasilProduk.append(m_cacheToAll[i]);
            }
        } else {
            for (int i = 0; i < m_barcodeLower.size(); ++i) {
                if (m_barcodeLower[i].contains(q))
                    m_hasilProduk.append(m_cacheToAll[i]);
            }
        }
    }
    emit changed();
}

// ---- tap rules --------------------------------------------------------------

void PenjualanController::handleProductTap(const Row &row)
{
    // Decides what a tap does. The cart is counted first because it may hold physical goods or a
    // single digital product, never both, and the three refusals below enforce that before
    // anything is read or added.
    const bool tappedDigital = isDigital(row);
    bool cartHasPhysical = false;
    int digitalLines = 0;
    for (const Row &line : m_keranjang) {
        if (isDigital(line))
            ++digitalLines;
        else
            cartHasPhysical = true;
    }
    const QString mix = QStringLiteral("⚠️ Dilarang Mencampur");
    if (tappedDigital && cartHasPhysical) {
        emit dialogRequested(mix,
            QStringLiteral("Keranjang Anda saat ini berisi barang fisik. Harap selesaikan/bayar atau kosongkan "
                           "keranjang fisik terlebih dahulu sebelum menambah Produk Digital (PPOB)."));
        return;
    }
    if (!tappedDigital && digitalLines >= 1) {
        emit dialogRequested(mix,
            QStringLiteral("Keranjang Anda saat ini berisi Produk Digital. Harap selesaikan/bayar atau kosongkan "
                           "keranjang PPOB terlebih dahulu sebelum menambah barang fisik."));
        return;
    }
    if (tappedDigital && digitalLines >= 1) {
        emit dialogRequested(QStringLiteral("⚠️ Batas Maksimal"),
            QStringLiteral("Anda hanya boleh memproses maksimal 1 Produk Digital dalam sekali struk/pembayaran, "
                           "untuk mempermudah pengecekan status server."));
        return;
    }
    // Digital products leave here for their own dialog, as the product table has no row to read
    // for them.
    if (tappedDigital) {
        emit ppobDialogRequested(row);
        return;
    }
    if (!isProduk(row)) {
        emit notice(Notice::Error, QStringLiteral("Produk tidak ditemukan. Pilih ulang produknya."));
        return;
    }
    Row produk;
    try {
        // Read again so that the cart gets the stored price and stock. If the product is not
        // found, the tapped row is used; if the read throws, nothing is added.
        const auto stored = m_transaksiRepo->getProdukById(intOr(row.value(key("id")), 0));
        produk = stored ? *stored : row;
        // The tile shows what the tap charges: a price or stock changed on
        // another PC since the catalogue was read is taken into it.
        if (stored) {
            takeStoredProduk(*stored);
            emit changed();
        }
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("[PenjualanController] Error handleProductTap: ") + errorText(e);
        return;
    }
    // Serial numbers are asked for only when both the shop feature and the product's own flag are
    // on.
    const bool serial = CheckoutPrefs::flag(QStringLiteral("toko_fitur_imei"))
        && intOr(produk.value(key("use_serial_number")), 0) == 1;
    const bool sewa = intOr(produk.value(key("is_sewa")), 0) == 1;
    // Plain products go straight into the cart, and the notice appears only if
    // tambahAtauEditProduk reports success. Serial and rental products need more input, so they go
    // to the popup instead.
    if (!serial && !sewa) {
        if (tambahAtauEditProduk(produk))
            emit notice(Notice::Info, QStringLiteral("Masuk keranjang"));
        return;
    }
    emit tambahProdukPopupRequested(produk);
}
