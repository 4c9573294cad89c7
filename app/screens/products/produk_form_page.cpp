/*
 * Runs the add and edit form for one product or rental unit. The constructor shows a waiting page
 * and queues two steps for the event loop, the permission check and then the data load. Loading
 * fills the choice lists and m_form, after which the cards are built and take the place of the
 * waiting page. On save the widgets are read back into m_form, which is checked, turned into a row
 * and written through the product repository. m_loading and m_finished are the shared state that
 * blocks a save before the form exists and a second closing.
 */
#include "produk_form_page.h"

#include "database/row_values.h"
#include "formats/typed_number.h"
#include "platform/platform_plugins.h"
#include "products_ui.h"
#include "produk_form_parts.h"
#include "repositories/base/base_kategori_repository.h"
#include "repositories/base/base_pemasok_repository.h"
#include "repositories/base/base_produk_repository.h"
#include "repositories/base/base_satuan_repository.h"
#include "scanner_page.h"
#include "services/app_registry.h"
#include "services/permission_service.h"
#include "widgets/auth_ui.h"
#include "widgets/awesome_helper.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/page_back.h"
#include "widgets/screen_guard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace pf = produk_form_parts;

// Fills in what permissions and stored settings decide and leaves produkEdit, idPemasok,
// isKonsinyasi and isSewa at their defaults, so an opener sets those itself. A setting with no
// stored value falls back to the default given in its line.
ProdukFormPage::Params ProdukFormPage::Params::fromSettings()
{
    Params p;
    p.canCreate = PermissionService::hasPermission(QStringLiteral("produk"), QStringLiteral("create"));
    p.canEdit = PermissionService::hasPermission(QStringLiteral("produk"), QStringLiteral("update"));
    QSettings s;
    p.stokAlertEnabled = s.value(QStringLiteral("stok_alert_enabled"), false).toBool();
    p.stokAlertMode = s.value(QStringLiteral("stok_alert_mode"), QStringLiteral("global")).toString();
    p.fiturImei = s.value(QStringLiteral("toko_fitur_imei"), false).toBool();
    p.hargaTingkatMode = s.value(QStringLiteral("harga_tingkat_mode"), QStringLiteral("pelanggan")).toString();
    return p;
}

ProdukFormPage::ProdukFormPage(Params params, QWidget *parent)
    : QWidget(parent)
    , m_params(std::move(params))
{
    setObjectName(QStringLiteral("produkFormPage"));
    auth_ui::fillBackground(this, LiveTheme::background());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // pageBar hands the title label back through its last argument; setParams and buildForm change
    // its text later.
    QFrame *bar = products_ui::pageBar(
        m_params.produkEdit ? QStringLiteral("Edit Produk") : QStringLiteral("Tambah Produk Baru"),
        QStringLiteral("produkFormBack"), this, LiveTheme::primary(), Qt::white, &m_title);
    m_title->setObjectName(QStringLiteral("produkFormTitle"));
    column->addWidget(bar);

    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("produkFormStack"));
    auto *spinner = auth_ui::waitingPage(QStringLiteral("produkFormLoading"), QStringLiteral("Memuat..."),
        QStringLiteral("produkFormLoadingText"), this);
    m_stack->addWidget(spinner);
    column->addWidget(m_stack, 1);

    auto *bottom = new QFrame(this);
    bottom->setObjectName(QStringLiteral("produkFormBottom"));
    bottom->setStyleSheet(QStringLiteral("QFrame#produkFormBottom{background:white;border-top:1px solid #e0e0e0;}"));
    auto *bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(16, 10, 16, 12);
    m_simpan = auth_ui::mainButton(QStringLiteral("Simpan Produk"), LiveTheme::primary(), Qt::white, bottom);
    m_simpan->setObjectName(QStringLiteral("produkSimpan"));
    bottomRow->addWidget(m_simpan);
    column->addWidget(bottom);
    connect(m_simpan, &QPushButton::clicked, this,
        ScreenGuard::slot(
            this, [this] { simpanProduk(); }, QStringLiteral("Gagal menyimpan: ")));

    // Both steps wait until control returns to the event loop, which gives the opener time to
    // connect to finished and to call setParams. The permission check is queued first because
    // loadInitialData returns at once when the page has already been closed.
    QTimer::singleShot(0, this, ScreenGuard::slot(this, [this] { checkPermission(); }));
    QTimer::singleShot(0, this, ScreenGuard::slot(this, [this] { loadInitialData(); }));
}

void ProdukFormPage::setParams(Params params)
{
    if (!m_loading || m_cards)
        return; // started already: the form was built from the first ones
    m_params = std::move(params);
    // The constructor took the title from the earlier params, so it is set again here.
    m_title->setText(m_params.produkEdit ? QStringLiteral("Edit Produk") : QStringLiteral("Tambah Produk Baru"));
}

ProdukFormPage::~ProdukFormPage()
{
    // A page destroyed without going through close(), for example together with its parent, still
    // answers its opener. After close() the flag is set and nothing is sent a second time.
    if (!m_finished)
        emit finished(false);
}

void ProdukFormPage::checkPermission()
{
    // Adding needs canCreate and editing needs canEdit; one does not stand in for the other. Both
    // flags start as false in Params, so a Params filled by hand without them is refused.
    const bool adding = !m_params.produkEdit;
    if (adding && !m_params.canCreate) {
        AwesomeHelper::error(this, QStringLiteral("Akses ditolak! Anda tidak memiliki izin menambah produk."));
        close(false);
    } else if (!adding && !m_params.canEdit) {
        AwesomeHelper::error(this, QStringLiteral("Akses ditolak! Anda tidak memiliki izin mengedit produk."));
        close(false);
    }
}

void ProdukFormPage::loadInitialData()
{
    if (m_finished)
        return;
    try {
        // Every row, not a first page: a shop's 31st category or 101st
        // supplier must be choosable too. Categories switched off are not
        // offered, unless the product already uses one.
        for (const Row &r : pf::registry().get<BaseKategoriRepository>().searchCategories(QString())) {
            // A category row without an is_active value counts as switched on.
            if (rowval::intOr(r.value(QStringLiteral("is_active")), 1) == 1)
                m_kategori.append(r);
        }
        // Ignoring case puts "apel" before "Buku"; a plain comparison would put capitals first.
        std::sort(m_kategori.begin(), m_kategori.end(),
            [](const Row &a, const Row &b) { return pf::namaOf(a).compare(pf::namaOf(b), Qt::CaseInsensitive) < 0; });
        m_pemasok = pf::registry().get<BasePemasokRepository>().getPemasok(std::numeric_limits<int>::max());
        m_satuan = pf::registry().get<BaseSatuanRepository>().searchSatuan(QString());

        if (!m_params.produkEdit) {
            m_form.sewa = m_params.isSewa;
            // buildForm gives a rental no stock card, so stock tracking is switched on here. One
            // unit at zero cost is the starting point the user can change.
            if (m_form.sewa) {
                m_form.useStock = true;
                m_form.jumlahUnit = QStringLiteral("1");
                m_form.hargaModal = QStringLiteral("0");
            }
            m_form.konsinyasi = m_params.isKonsinyasi;
            if (m_form.konsinyasi)
                m_form.useStock = true;
            // An absent, zero or negative preset is ignored, and the fallback to the first
            // supplier further down can still apply.
            if (m_params.idPemasok && *m_params.idPemasok > 0)
                m_form.pemasokId = *m_params.idPemasok;
        } else {
            // The form has to be filled before the lists are completed, because the checks below
            // compare the ids held in m_form.
            m_form = ProdukForm::fromRow(*m_params.produkEdit, m_params.isSewa);
            const Row &row = *m_params.produkEdit;
            // The true selection is always shown, also when it is not among
            // the offered rows (a category switched off, a unit deleted).
            auto listed = [](const Rows &rows, qint64 id) {
                return std::any_of(rows.begin(), rows.end(), [id](const Row &r) { return pf::idOf(r) == id; });
            };
            if (!listed(m_kategori, m_form.kategoriId)) {
                // Appended after the sort, so a switched-off category stands last in the list. If
                // the repository does not find the id either, the list stays as it is.
                if (auto k = pf::registry().get<BaseKategoriRepository>().getKategoriById(m_form.kategoriId))
                    m_kategori.append(*k);
            }
            // The unit's name comes from the satuan_nama column of the product row itself, not
            // from a second query; an empty name becomes "PCS".
            if (!listed(m_satuan, m_form.satuanId)) {
                const QString n = row.value(QStringLiteral("satuan_nama")).toString();
                m_satuan.append(Row { { QStringLiteral("id"), QVariant(m_form.satuanId) },
                    { QStringLiteral("nama"), QVariant(n.isEmpty() ? QStringLiteral("PCS") : n) } });
            }
            // Just the id is known here, so the name is made from it: supplier 7 reads "Pemasok
            // #7". An id of 0 means no supplier and adds no entry.
            if (m_form.pemasokId > 0 && !listed(m_pemasok, m_form.pemasokId))
                m_pemasok.append(Row { { QStringLiteral("id"), QVariant(m_form.pemasokId) },
                    { QStringLiteral("nama"),
                        QVariant(QStringLiteral("Pemasok #") + QString::number(m_form.pemasokId)) } });
        }
        // With no supplier set, the first one in the list is preselected. If the list is empty the
        // id stays 0, which simpanProduk refuses for a consigned product.
        if (m_form.pemasokId == 0 && !m_pemasok.isEmpty())
            m_form.pemasokId = pf::idOf(m_pemasok.first());
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Gagal meload data: ") + QString::fromUtf8(e.what());
    } catch (...) {
        qDebug().noquote() << QStringLiteral("Gagal meload data: ") + QStringLiteral("kesalahan tak dikenal");
    }
    // Reached after a failed load too, since both handlers log and go on; the form then opens with
    // whatever was loaded before the error. simpanProduk ignores clicks until this flag is false.
    m_loading = false;
    buildForm();
}

void ProdukFormPage::buildForm()
{
    const bool edit = m_params.produkEdit.has_value();
    // The wording goes by m_form.sewa, which is settled during loading, so the title from the
    // constructor is replaced here.
    if (m_form.sewa)
        m_title->setText(edit ? QStringLiteral("Edit Unit Sewa") : QStringLiteral("Tambah Unit Sewa Baru"));
    else
        m_title->setText(edit ? QStringLiteral("Edit Produk") : QStringLiteral("Tambah Produk Baru"));

    auto *scroll = new QScrollArea(m_stack);
    scroll->setObjectName(QStringLiteral("produkFormScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("produkFormBody"));
    m_cards = new QVBoxLayout(body);
    m_cards->setContentsMargins(16, 16, 16, 16);
    m_cards->setSpacing(12);
    m_cards->addWidget(buildBasicCard());
    // A rental gets its own card instead of the tier and stock cards. Members whose widgets are
    // not built stay null, and collectInputs relies on that to tell which fields to read.
    if (!m_form.sewa) {
        m_cards->addWidget(buildTierCard());
        m_cards->addWidget(buildStockCard());
    } else {
        m_cards->addWidget(buildRentalCard());
    }
    m_cards->addWidget(buildPhotoCard());
    m_cards->addStretch(1);
    scroll->setWidget(body);
    m_stack->addWidget(scroll);
    // Adding a page does not bring it to the front, because the waiting page was added first and
    // is still current.
    m_stack->setCurrentWidget(scroll);
    auth_ui::setUpButtons(this);
}

// Copies the raw texts into m_form without judging them; simpanProduk does the checks afterwards.
// Must not run before buildForm, since the fields without a null test are used directly.
void ProdukFormPage::collectInputs()
{
    m_form.barcode = m_barcode->text();
    m_form.nama = m_nama->text();
    m_form.hargaJual = m_hargaJual->text();
    // m_harga2 speaks for the whole group: the six price and quantity fields must be built
    // together or not at all.
    if (m_harga2) {
        m_form.hargaJual2 = m_harga2->text();
        m_form.hargaJual3 = m_harga3->text();
        m_form.minimalQty1 = m_minQty1->text();
        m_form.hargaQty1 = m_hargaQty1->text();
        m_form.minimalQty2 = m_minQty2->text();
        m_form.hargaQty2 = m_hargaQty2->text();
    }
    m_form.hargaModal = m_modal->text();
    if (m_batasStok)
        m_form.batasStok = m_batasStok->text();
    m_form.denda = m_denda->text();
    if (m_jumlahUnit)
        m_form.jumlahUnit = m_jumlahUnit->text();
    m_form.satuanDurasi = m_durasiBox->currentData().toString();
    m_form.useSerial = m_serial->isChecked();
    if (m_useStock) {
        m_form.useStock = m_useStock->isChecked();
        m_form.konsinyasi = m_konsinyasi->isChecked();
        // An empty supplier box gives 0, the value for no supplier. Category and unit below keep
        // their previous id instead when nothing is selected.
        m_form.pemasokId = m_pemasokBox->count() > 0 ? pf::selectedId(m_pemasokBox, 0) : 0;
    }
    m_form.kategoriId = pf::selectedId(m_kategoriBox, m_form.kategoriId);
    m_form.satuanId = pf::selectedId(m_satuanBox, m_form.satuanId);
}

void ProdukFormPage::simpanProduk()
{
    // The save button exists from construction on, so it can be clicked while the waiting page is
    // showing, when there are no inputs to collect yet.
    if (m_loading || m_finished)
        return;
    collectInputs();
    // Both texts are trimmed first, so a name made of spaces counts as missing.
    if (m_form.nama.trimmed().isEmpty() || m_form.hargaJual.trimmed().isEmpty()) {
        AwesomeHelper::error(this, QStringLiteral("Nama dan Harga wajib diisi"));
        return;
    }
    if (!m_form.sewa && m_form.konsinyasi && m_form.pemasokId == 0) {
        AwesomeHelper::error(this, QStringLiteral("Pemasok wajib dipilih jika produk adalah produk Konsinyasi."));
        return;
    }
    if (!m_form.sewa) {
        // A minimum of "2,5" or "2.5" is not a whole quantity; saying so beats
        // storing a number the owner did not mean.
        for (const auto &[text, label] : { std::pair { m_form.minimalQty1, QStringLiteral("Min Qty 1") },
                 { m_form.minimalQty2, QStringLiteral("Min Qty 2") } }) {
            if (!produk_form::parseMinQty(text)) {
                AwesomeHelper::error(this, label + QStringLiteral(" harus bilangan bulat (tanpa koma/desimal)."));
                return;
            }
        }
    }
    // The stock limit, or a rental's units, by the quantity rule: what it
    // refuses ("1e3") is said, never stored as 0.
    const auto [quantity, quantityLabel] = m_form.sewa
        ? std::pair { m_form.jumlahUnit, QStringLiteral("Jumlah Unit Sewa") }
        : std::pair { m_form.batasStok, QStringLiteral("Batas Minimal Stok") };
    // One quantity is checked, the one this kind of product uses: the unit count for a rental, the
    // stock limit otherwise. The reason for a refusal is shown behind the field's label.
    if (const TypedNumber::Reading read = TypedNumber::quantity(quantity); !read.ok()) {
        AwesomeHelper::error(this, quantityLabel + QStringLiteral(": ") + read.error);
        return;
    }
    // Lets an edited product keep its own barcode. When product 12 is edited, a barcode that finds
    // product 12 passes and one that finds product 30 is refused. For a new product the id is 0,
    // so a match with a stored product is refused.
    const qint64 editId = m_params.produkEdit ? pf::idOf(*m_params.produkEdit) : 0;
    auto &repo = pf::registry().get<BaseProdukRepository>();
    if (!m_form.barcode.trimmed().isEmpty()) {
        // A scan at the till must find one product.
        if (auto other = repo.getProdukByBarcode(m_form.barcode); other && pf::idOf(*other) != editId) {
            AwesomeHelper::warning(this,
                QStringLiteral("Barcode sudah dipakai produk \"") + pf::namaOf(*other)
                    + QStringLiteral("\". Gunakan barcode lain."));
            return;
        }
    }
    // Disabled before the write so that a second click cannot send the row again. Success closes
    // the page, so the button is enabled again in the failure branch alone.
    m_simpan->setEnabled(false);
    const Row row = m_form.toRow(m_params.produkEdit);
    try {
        if (m_params.produkEdit)
            repo.updateProduk(editId, row);
        else
            repo.insertProduk(row);
    } catch (...) {
        // The error is caught here, although the clicked slot is guarded as well, because the
        // button has to work again for another try. The form stays open with its input.
        m_simpan->setEnabled(true);
        ScreenGuard::report(this, std::current_exception(), QStringLiteral("Gagal menyimpan: "));
        return;
    }
    // The replaced photo goes once the row points at the new one; only our
    // own copies in the photo folder are ever removed.
    if (m_replacedPhoto && m_replacedPhoto != m_form.fotoPath
        && QFileInfo(*m_replacedPhoto).absolutePath() == QFileInfo(pf::photoFolder()).absoluteFilePath())
        QFile::remove(*m_replacedPhoto);
    // The result of the removal is not looked at, so an old file that cannot be deleted does not
    // hold up a finished save.
    m_replacedPhoto.reset();
    if (m_params.produkEdit)
        AwesomeHelper::success(this,
            m_form.sewa ? QStringLiteral("Unit sewa berhasil diupdate") : QStringLiteral("Produk berhasil diupdate"));
    else
        AwesomeHelper::success(this,
            m_form.sewa ? QStringLiteral("Unit sewa berhasil ditambah") : QStringLiteral("Produk berhasil ditambah"));
    close(true);
}

void ProdukFormPage::close(bool saved)
{
    if (m_finished)
        return;
    // Set before the signal goes out, so a receiver that calls back into the page, or the
    // destructor later, finds it finished and no second signal follows. The opener gets the result
    // before the page is left.
    m_finished = true;
    emit finished(saved);
    PageBack::leave(this);
}
