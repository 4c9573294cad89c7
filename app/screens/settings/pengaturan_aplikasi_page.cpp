/*
 * Builds a scrolling settings form, fills it from storage once the event loop runs, and writes
 * settings back only when the save button is pressed. Signal handlers of the switches and combos
 * copy changes into m_values, while the three number fields stay plain text until saving parses
 * them. m_loading keeps those handlers and the leave question quiet until the first fill is
 * complete. A successful save takes a new baseline for unsaved changes and then leaves the page.
 * Clearing and demo data bypass m_values: they go straight to the database after a permission test
 * and a confirmation.
 */
#include "pengaturan_aplikasi_page.h"

#include "color_picker_dialog.h"
#include "database/db_error.h"
#include "database/db_helper.h"
#include "formats/rupiah.h"
#include "formats/typed_number.h"
#include "helpers/theme_provider.h"
#include "screens/shell/screen_catalog.h"
#include "services/analytics_service.h"
#include "services/app_registry.h"
#include "settings/data_clearing.h"
#include "settings/demo_data.h"
#include "settings_ui.h"
#include "widgets/app_navigator.h"
#include "widgets/auth_ui.h"
#include "widgets/awesome_helper.h"
#include "widgets/busy_overlay.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/number_fields.h"
#include "widgets/page_back.h"
#include "widgets/screen_guard.h"
#include "widgets/snack_bar.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Green reports demo data created, orange reports it removed, and red marks destructive buttons
// and failures.
const QColor kSettingsGreen(0x2E, 0x7D, 0x32);
const QColor kSettingsRed(0xD3, 0x2F, 0x2F);
const QColor kOrange(0xF5, 0x7C, 0x00);

// The input hint only steers on-screen keyboards and filters nothing typed on a physical one. The
// text can therefore be empty or no number at all, which is why numberOf parses it again on
// saving.
QLineEdit *numberField(const QString &objectName, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(objectName);
    e->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    e->setMinimumHeight(36);
    return e;
}

// Stacks caption, input and error label in one widget, so hiding that widget hides all three. The
// input and the error label are created by the caller under another parent and move under the new
// widget here, which then owns them. labelOut may be null; it is for a caller that changes the
// caption later.
QWidget *labelled(QLabel **labelOut, const QString &label, QLineEdit *edit, QLabel *error, QWidget *parent)
{
    auto *w = new QWidget(parent);
    auto *c = new QVBoxLayout(w);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(2);
    auto *l = new QLabel(label, w);
    c->addWidget(l);
    edit->setParent(w);
    c->addWidget(edit);
    error->setParent(w);
    c->addWidget(error);
    if (labelOut)
        *labelOut = l;
    return w;
}

// A row whose tap anywhere but on its switch toggles the switch silently.
class TapRow : public QWidget {
public:
    TapRow(QCheckBox *box, QWidget *parent)
        : QWidget(parent)
        , m_box(box)
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A child that ignores the mouse release passes it up to this row, with the position
        // mapped to the row's own coordinates. A press dragged off the row before release falls
        // outside rect() and changes nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->pos())) {
            const QSignalBlocker block(m_box);
            m_box->setChecked(!m_box->isChecked());
        }
        QWidget::mouseReleaseEvent(event);
    }

private:
    QCheckBox *m_box;
};

} // namespace

// Creates the widgets but reads no settings. Loading waits on a zero timer, so it starts after the
// constructor has returned and the event loop runs; until then the waiting page is the one on top.
PengaturanAplikasiPage::PengaturanAplikasiPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pengaturanAplikasiPage"));
    auth_ui::fillBackground(this, LiveTheme::background());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(
        settings_ui::pageBar(QStringLiteral("Pengaturan Aplikasi"), QStringLiteral("pengaturanAplikasiBack"), this));
    auto *holder = new QWidget(this);
    m_stack = new QStackedLayout(holder);
    // The order of the two pages matters: the waiting page becomes index 0 and is current by
    // default, the form becomes index 1, and loadData switches by that number.
    m_stack->addWidget(auth_ui::waitingPage(QStringLiteral("pengaturanLoading"), QStringLiteral("Memuat pengaturan..."),
        QStringLiteral("pengaturanLoadingText"), holder));
    m_stack->addWidget(buildForm());
    // Leaving raises the question only when the present state differs from the baseline in
    // m_stored. Before loading ends there is no baseline yet, so without the m_loading test the
    // half-filled form would count as edited.
    PageBack::askBeforeLeaving(this, [this] { return !m_loading && !m_saving && storedState() != m_stored; });
    column->addWidget(holder, 1);
    auth_ui::setUpButtons(this);
    QTimer::singleShot(0, this, ScreenGuard::slot(this, [this] { loadData(); }));
}

// Works in two passes: first every card and its controls, then most of the signal connections at
// the end. The handlers reach across cards through updateVisibility, so the rows it touches have
// to exist before a signal can fire. Nothing here shows stored values; showValues and loadData
// fill them in later.
QWidget *PengaturanAplikasiPage::buildForm()
{
    auto *scroll = new QScrollArea(this);
    m_scroll = scroll;
    scroll->setObjectName(QStringLiteral("pengaturanScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("pengaturanBody"));
    auto *outer = new QHBoxLayout(body);
    auto *col = new QVBoxLayout;
    col->setSpacing(12);
    auto *content = new QWidget(body);
    // On a wide window the form stops growing at 760 pixels, while the scroll area still takes the
    // full width.
    content->setMaximumWidth(760);
    content->setLayout(col);
    outer->addWidget(content);
    outer->setContentsMargins(16, 16, 16, 16);

    auto addSwitch = [&](QVBoxLayout *card, const char *name, const QString &title, const QString &subtitle) {
        QCheckBox *box = settings_ui::toggle(QString::fromLatin1(name), content);
        card->addWidget(settings_ui::row(title, subtitle, box, content));
        return box;
    };

    settings_ui::addPerPcNote(col,
        QStringLiteral("Pengaturan aplikasi (split payment, shift, komisi, harga bertingkat, stok)"),
        QStringLiteral("Biaya layanan"), content);
    // 1. Transactions.
    QVBoxLayout *c1
        = settings_ui::card(QStringLiteral("cardTransaksi"), QStringLiteral("Fitur Transaksi & Zorvo"), col, content);
    m_split = addSwitch(c1, "switchSplitPayment", QStringLiteral("Split Payment (Bayar Terpisah)"),
        QStringLiteral("Kombinasi Tunai + Transfer + Card dalam satu struk."));
    m_sesi = addSwitch(c1, "switchZorvoSesi", QStringLiteral("Shift Zorvo (Sesi Zorvo)"),
        QStringLiteral("Zorvo wajib membuka shift & input saldo awal sebelum berjualan."));
    m_service = addSwitch(c1, "switchServiceCharge", QStringLiteral("Biaya Layanan (Service Charge)"),
        QStringLiteral("Otomatis tambahkan biaya layanan pada penjualan."));
    // A member because updateVisibility hides mode, value and error message together when the
    // service charge is off.
    m_serviceRow = new QWidget(content);
    {
        auto *line = new QHBoxLayout(m_serviceRow);
        line->setContentsMargins(0, 0, 0, 0);
        auto *modeBox = new QWidget(m_serviceRow);
        auto *mc = new QVBoxLayout(modeBox);
        mc->setContentsMargins(0, 0, 0, 0);
        mc->setSpacing(2);
        mc->addWidget(new QLabel(QStringLiteral("Mode"), modeBox));
        m_serviceMode = new QComboBox(modeBox);
        m_serviceMode->setObjectName(QStringLiteral("serviceChargeMode"));
        // The second argument is the value kept in the settings; the first is only the caption.
        // showValues selects by position, with percent at 0 and nominal at 1, so changing this
        // order means changing the index there too.
        m_serviceMode->addItem(QStringLiteral("Persen (%)"), QStringLiteral("percent"));
        m_serviceMode->addItem(QStringLiteral("Nominal (Rp)"), QStringLiteral("nominal"));
        m_serviceMode->setMinimumHeight(36);
        mc->addWidget(m_serviceMode);
        mc->addStretch(1);
        line->addWidget(modeBox, 1);
        m_serviceValue = numberField(QStringLiteral("serviceChargeValue"), m_serviceRow);
        m_serviceValueError = settings_ui::fieldError(QStringLiteral("serviceChargeValueError"), m_serviceRow);
        // The caption pointer is kept because the unit changes with the mode: updateVisibility
        // swaps "Nilai (%)" for "Nilai (Rp)". The commission and stock captions never change, so
        // those calls pass nullptr.
        line->addWidget(labelled(&m_serviceValueLabel, QStringLiteral("Nilai (%)"), m_serviceValue, m_serviceValueError,
                            m_serviceRow),
            1);
    }
    c1->addWidget(m_serviceRow);

    // 2. Team and commission.
    QVBoxLayout *c2 = settings_ui::card(QStringLiteral("cardTim"), QStringLiteral("Fitur Tim & Komisi"), col, content);
    m_salesman = addSwitch(c2, "switchSalesman", QStringLiteral("Fitur Salesman (Faktur)"),
        QStringLiteral("Pilih salesman pengampu transaksi per faktur."));
    m_pekerja = addSwitch(c2, "switchPekerja", QStringLiteral("Fitur Pekerja (Item)"),
        QStringLiteral("Pilih pekerja pengampu produk saat penjualan."));
    m_komisi = numberField(QStringLiteral("komisiGlobal"), content);
    m_komisiError = settings_ui::fieldError(QStringLiteral("komisiGlobalError"), content);
    m_komisiRow = labelled(nullptr, QStringLiteral("Komisi Global (%)"), m_komisi, m_komisiError, content);
    c2->addWidget(m_komisiRow);

    // 3. Products and stock.
    QVBoxLayout *c3
        = settings_ui::card(QStringLiteral("cardProduk"), QStringLiteral("Fitur Produk & Inventaris"), col, content);
    m_imei = addSwitch(c3, "switchImei", QStringLiteral("Fitur Serial Number / IMEI"),
        QStringLiteral("Wajib input nomor seri saat transaksi kulakan & ecer."));
    {
        m_sewa = settings_ui::toggle(QStringLiteral("switchSewa"), content);
        auto *tap = new TapRow(m_sewa, content);
        tap->setObjectName(QStringLiteral("rowSewa"));
        auto *l = new QVBoxLayout(tap);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(settings_ui::row(QStringLiteral("Fitur Sewa & Rental Barang"),
            QStringLiteral("Aktifkan katalog Produk Sewa, durasi, jaminan, denda & balik stok otomatis."), m_sewa,
            tap));
        c3->addWidget(tap);
    }
    m_stokAlert = addSwitch(c3, "switchStokAlert", QStringLiteral("Peringatan Batas Minimal Stok"),
        QStringLiteral("Notifikasi produk stok menipis di Dashboard."));
    m_stokBlock = new QWidget(content);
    {
        auto *b = new QVBoxLayout(m_stokBlock);
        b->setContentsMargins(0, 0, 0, 0);
        auto *head = new QLabel(QStringLiteral("Mode Pengaturan Batas"), m_stokBlock);
        b->addWidget(head);
        auto *radios = new QHBoxLayout;
        m_stokGlobal = new QRadioButton(QStringLiteral("Global (Default)"), m_stokBlock);
        m_stokGlobal->setObjectName(QStringLiteral("stokModeGlobal"));
        m_stokPerProduk = new QRadioButton(QStringLiteral("Per Produk"), m_stokBlock);
        m_stokPerProduk->setObjectName(QStringLiteral("stokModePerProduk"));
        // A button group is exclusive by default, so checking one radio unchecks the other. The
        // single handler on m_stokGlobal relies on this to notice a change in both directions.
        auto *group = new QButtonGroup(m_stokBlock);
        group->addButton(m_stokGlobal);
        group->addButton(m_stokPerProduk);
        radios->addWidget(m_stokGlobal);
        radios->addWidget(m_stokPerProduk);
        radios->addStretch(1);
        b->addLayout(radios);
        m_stokQty = numberField(QStringLiteral("stokGlobalQty"), m_stokBlock);
        m_stokQtyError = settings_ui::fieldError(QStringLiteral("stokGlobalQtyError"), m_stokBlock);
        m_stokQtyRow
            = labelled(nullptr, QStringLiteral("Batas Minimal Stok (Global)"), m_stokQty, m_stokQtyError, m_stokBlock);
        b->addWidget(m_stokQtyRow);
    }
    c3->addWidget(m_stokBlock);
    // Each pair is caption first, stored value second. showValues picks entries by position: "qty"
    // and "barcode" are index 1 and anything else is index 0, so the lists below have to keep
    // their order.
    auto addCombo
        = [&](QVBoxLayout *card, const char *name, const QString &label, const QList<QPair<QString, QString>> &items) {
              auto *combo = new QComboBox(content);
              combo->setObjectName(QString::fromLatin1(name));
              combo->setMinimumHeight(36);
              for (const auto &[text, value] : items)
                  combo->addItem(text, value);
              card->addWidget(new QLabel(label, content));
              card->addWidget(combo);
              return combo;
          };
    m_hargaMode = addCombo(c3, "hargaTingkatMode", QStringLiteral("Mode Harga Bertingkat"),
        { { QStringLiteral("Berdasarkan Level Pelanggan"), QStringLiteral("pelanggan") },
            { QStringLiteral("Berdasarkan Kuantitas (Qty)"), QStringLiteral("qty") } });
    m_cariMode = addCombo(c3, "modePencarianPenjualan", QStringLiteral("Mode Pencarian Penjualan"),
        { { QStringLiteral("Cari berdasarkan Nama Produk"), QStringLiteral("nama") },
            { QStringLiteral("Cari berdasarkan Barcode"), QStringLiteral("barcode") } });

    // 4. Design and colours.
    QVBoxLayout *c4
        = settings_ui::card(QStringLiteral("cardTema"), QStringLiteral("Desain & Warna Tema"), col, content);
    {
        auto *open = new QToolButton(content);
        open->setObjectName(QStringLiteral("openReceiptDesign"));
        open->setIcon(Icons::icon(QStringLiteral("chevron_right"), QColor(0x75, 0x75, 0x75)));
        open->setAutoRaise(true);
        open->setToolTip(QStringLiteral("Desain Struk Thermal & PDF"));
        c4->addWidget(settings_ui::row(QStringLiteral("Desain Struk Thermal & PDF"),
            QStringLiteral("Pilih template layout struk digital."), open, content));
        connect(open, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] {
            if (AppNavigator *nav = AppNavigator::of(this))
                nav->push(ScreenCatalog::create(QStringLiteral("ReceiptDesignPage")));
        }));
    }
    // Index 0 is primary, 1 secondary and 2 background. The same numbering is used by the name
    // list, the button and text arrays, the click handler and the colour array in showValues, so a
    // reordering has to be made in all of them.
    const QString colorTitles[3] = { QStringLiteral("Warna Utama Aplikasi"), QStringLiteral("Warna Sekunder / Aksen"),
        QStringLiteral("Warna Background Halaman") };
    const char *colorNames[3] = { "colorPrimary", "colorSecondary", "colorBackground" };
    for (int i = 0; i < 3; ++i) {
        auto *w = new QWidget(content);
        auto *line = new QHBoxLayout(w);
        line->setContentsMargins(0, 4, 0, 4);
        m_colorButtons[i] = new QPushButton(w);
        m_colorButtons[i]->setObjectName(QString::fromLatin1(colorNames[i]));
        m_colorButtons[i]->setFixedSize(32, 32);
        m_colorButtons[i]->setCursor(Qt::PointingHandCursor);
        m_colorButtons[i]->setToolTip(colorTitles[i]);
        line->addWidget(m_colorButtons[i]);
        auto *texts = new QVBoxLayout;
        auto *t = new QLabel(colorTitles[i], w);
        QFont f = t->font();
        f.setBold(true);
        t->setFont(f);
        texts->addWidget(t);
        m_colorTexts[i] = new QLabel(w);
        m_colorTexts[i]->setObjectName(QString::fromLatin1(colorNames[i]) + QStringLiteral("Text"));
        m_colorTexts[i]->setStyleSheet(QStringLiteral("color:#757575;"));
        texts->addWidget(m_colorTexts[i]);
        line->addLayout(texts, 1);
        c4->addWidget(w);
        // i is captured by value because the loop variable is gone by the time of a click. The
        // pointer refers to a member inside m_values and stays valid when m_values is assigned as
        // a whole, since that changes its contents and not its address. A chosen colour lives only
        // in m_values until the settings are saved.
        connect(m_colorButtons[i], &QPushButton::clicked, this, ScreenGuard::slot(this, [this, i] {
            QColor *target
                = i == 0 ? &m_values.themePrimary : (i == 1 ? &m_values.themeSecondary : &m_values.themeBackground);
            pickColor(*target, [this, target](const QColor &c) {
                *target = c;
                // Repaints the swatch and its text from m_values. The number fields are left
                // untouched, so text typed but not yet saved survives a colour choice.
                showValues();
            });
        }));
    }

    // 5. Privacy.
    QVBoxLayout *c5
        = settings_ui::card(QStringLiteral("cardPrivasi"), QStringLiteral("Privasi & Analitik"), col, content);
    m_telemetry = addSwitch(c5, "switchTelemetry", QStringLiteral("Dukung Pengembangan Aplikasi"),
        QStringLiteral("Izinkan kami mengumpulkan profil dasar toko (nama toko, alamat, dan nomor HP) untuk analisis "
                       "pengembangan aplikasi. Kami berjanji data transaksi, harga, dan pelanggan Anda tidak akan "
                       "pernah kami sentuh dan tetap tersimpan aman secara offline."));

    // 6. Save.
    m_save = settings_ui::filledButton(
        QStringLiteral("simpanPengaturan"), QStringLiteral("Simpan Pengaturan"), LiveTheme::primary(), content);
    m_save->setMinimumHeight(48);
    col->addWidget(m_save);
    connect(m_save, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { simpanData(); }));

    // 7. Database engine.
    QVBoxLayout *c7
        = settings_ui::card(QStringLiteral("cardDatabase"), QStringLiteral("Database Desktop"), col, content);
    {
        auto *open = new QToolButton(content);
        open->setObjectName(QStringLiteral("openDbSettings"));
        open->setIcon(Icons::icon(QStringLiteral("chevron_right"), QColor(0x75, 0x75, 0x75)));
        open->setAutoRaise(true);
        open->setToolTip(QStringLiteral("Pilihan Mesin Database (SQLite / MySQL)"));
        c7->addWidget(settings_ui::row(QStringLiteral("Pilihan Mesin Database (SQLite / MySQL)"),
            QStringLiteral("Pilih antara SQLite offline mandiri atau MySQL jaringan LAN."), open, content));
        connect(open, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] {
            if (AppNavigator *nav = AppNavigator::of(this))
                nav->push(ScreenCatalog::create(QStringLiteral("DbSettingsPage")));
        }));
    }

    // 8. Clearing.
    QVBoxLayout *c8 = settings_ui::card(
        QStringLiteral("cardPembersihan"), QStringLiteral("Pembersihan / Pengosongan Data"), col, content);
    // One pass builds the button for transactions only, the next the button that includes
    // products. Capturing withProducts by value ties each button to its own variant.
    for (bool withProducts : { false, true }) {
        auto *b = settings_ui::filledButton(
            withProducts ? QStringLiteral("kosongkanProduk") : QStringLiteral("kosongkanTransaksi"),
            QStringLiteral("Kosongkan"), kSettingsRed, content);
        c8->addWidget(settings_ui::row(withProducts ? QStringLiteral("Kosongkan Data Transaksi & Produk")
                                                    : QStringLiteral("Kosongkan Data Transaksi"),
            withProducts ? QStringLiteral("Hapus seluruh riwayat transaksi serta master produk & kategori. "
                                          "Pelanggan & info toko tetap tersimpan.")
                         : QStringLiteral("Hapus riwayat penjualan, pembelian, retur, kas, & reset stok. Master "
                                          "produk & pelanggan tetap tersimpan."),
            b, content));
        connect(b, &QPushButton::clicked, this,
            ScreenGuard::slot(this, [this, withProducts] { confirmAndClearData(withProducts); }));
    }

    // 9. Demo data.
    {
        // Wraps the delete and create buttons in one widget, because a settings row takes a single
        // control.
        auto *frame = new QWidget(content);
        auto *line = new QHBoxLayout(frame);
        line->setContentsMargins(0, 0, 0, 0);
        auto *del = new QToolButton(frame);
        del->setObjectName(QStringLiteral("hapusDataSimulasi"));
        del->setIcon(Icons::icon(QStringLiteral("delete"), kSettingsRed));
        del->setIconSize(QSize(24, 24));
        del->setToolTip(QStringLiteral("Hapus Data Simulasi"));
        del->setAutoRaise(true);
        auto *make = settings_ui::filledButton(
            QStringLiteral("buatDataSimulasi"), QStringLiteral("Buat"), LiveTheme::primary(), frame);
        line->addWidget(del);
        line->addWidget(make);
        QVBoxLayout *c9 = settings_ui::card(QStringLiteral("cardSimulasi"), QString(), col, content);
        c9->addWidget(settings_ui::row(
            QStringLiteral("Data Simulasi"), QStringLiteral("Buat/hapus data dummy untuk testing."), frame, content));
        connect(make, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { generateDemo(); }));
        connect(del, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] { deleteDemo(); }));
    }
    col->addStretch(1);
    // QScrollArea expects the widget's layout to be in place before this call, and it takes
    // ownership of the body.
    scroll->setWidget(body);

    // Values change only on the page until saved.
    connect(m_split, &QCheckBox::toggled, this, ScreenGuard::slot(this, [this](bool on) {
        m_values.splitPayment = on;
        // Only switching on brings up the notice. It needs no decision, so the "no" caption is
        // empty and that button is looked up by its object name, the dialog name plus "No", and
        // hidden to leave OK alone.
        if (on) {
            QuestionDialog *d
                = QuestionDialog::ask(this, QStringLiteral("splitPaymentInfo"), QStringLiteral("Info Split Payment"),
                    QStringLiteral("Split mode memungkinkan pembayaran ke beberapa Jenis Kas berbeda. Pastikan Anda "
                                   "memiliki lebih dari 1 Jenis Kas di menu utama."),
                    QString(), QStringLiteral("OK"), {});
            if (auto *no = d->findChild<QPushButton *>(QStringLiteral("splitPaymentInfoNo")))
                no->hide();
        }
    }));
    connect(m_sesi, &QCheckBox::toggled, this, ScreenGuard::slot(this, [this](bool on) {
        m_values.fiturZorvoSesi = on;
        if (on)
            AwesomeHelper::info(this, QStringLiteral("Shift Zorvo aktif! Kartu sesi akan muncul di Dashboard."));
    }));
    connect(m_service, &QCheckBox::toggled, this, [this](bool on) {
        m_values.serviceChargeActive = on;
        updateVisibility();
    });
    // Connected after the combo was filled on purpose: the first addItem moves an empty combo from
    // index -1 to 0 and emits this signal, at a time when the commission and stock rows used by
    // updateVisibility did not exist yet.
    connect(m_serviceMode, &QComboBox::currentIndexChanged, this, [this] {
        m_values.serviceChargeMode = m_serviceMode->currentData().toString();
        // 5.000 rupiah is not 5 %: a new kind asks for its value again.
        if (!m_loading)
            m_serviceValue->clear();
        updateVisibility();
    });
    connect(m_salesman, &QCheckBox::toggled, this, [this](bool on) { m_values.fiturSalesman = on; });
    connect(m_pekerja, &QCheckBox::toggled, this, [this](bool on) {
        m_values.fiturPekerja = on;
        updateVisibility();
    });
    connect(m_imei, &QCheckBox::toggled, this, ScreenGuard::slot(this, [this](bool on) {
        m_values.fiturImei = on;
        if (on)
            AwesomeHelper::info(
                this, QStringLiteral("Fitur aktif! Anda dapat menandai produk Wajib IMEI di edit produk."));
    }));
    connect(m_sewa, &QCheckBox::toggled, this, ScreenGuard::slot(this, [this](bool on) {
        // Compares with the old value, so the test has to come before the assignment below; after
        // it, the condition could not be true and the notice would never appear.
        if (on && !m_values.fiturSewa)
            AwesomeHelper::info(this,
                QStringLiteral("Mode Sewa aktif! Tab Produk Sewa akan muncul di Master Produk setelah disimpan."));
        m_values.fiturSewa = on;
    }));
    connect(m_stokAlert, &QCheckBox::toggled, this, [this](bool on) {
        m_values.stokAlertEnabled = on;
        updateVisibility();
    });
    // Listening to one radio is enough because the pair is exclusive: choosing "Per Produk"
    // unchecks this one and arrives here with on false, which stores "per_produk" and hides the
    // global quantity.
    connect(m_stokGlobal, &QRadioButton::toggled, this, [this](bool on) {
        m_values.stokAlertMode = on ? QStringLiteral("global") : QStringLiteral("per_produk");
        updateVisibility();
    });
    connect(m_hargaMode, &QComboBox::currentIndexChanged, this,
        [this] { m_values.hargaTingkatMode = m_hargaMode->currentData().toString(); });
    connect(m_cariMode, &QComboBox::currentIndexChanged, this,
        [this] { m_values.modePencarianPenjualan = m_cariMode->currentData().toString(); });
    // Consent is kept outside m_values because it is stored through AnalyticsService and not with
    // the application settings.
    connect(m_telemetry, &QCheckBox::toggled, this, [this](bool on) { m_consent = on; });
    return scroll;
}

// Fills the number fields first, then the other controls through showValues, then lifts m_loading
// and shows the form. The baseline comes last. A failure still ends with a visible form holding
// default values, but with saving locked.
void PengaturanAplikasiPage::loadData()
{
    settings_ui::refreshShopWide(this);
    try {
        m_values = AppSettings::read();
        m_consent = AnalyticsService::instance().consent();
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Load settings error: ") + QString::fromUtf8(e.what());
        AwesomeHelper::error(this, QStringLiteral("Gagal memuat pengaturan."));
        // Reached also when the settings were read but the consent was not, so both are put back
        // to defaults together and the form does not show a mixture.
        m_values = AppSettings();
        m_consent = false;
        // Saving now would write the defaults over what is stored.
        m_loadFailed = true;
    }
    m_komisi->setText(TypedNumber::percentText(m_values.komisiGlobal));
    // The stored number is the same field for both modes, so the mode decides how it is written
    // out. simpanData uses the same test to choose how the text is parsed, and the two have to
    // agree.
    m_serviceValue->setText(m_values.serviceChargeMode == QLatin1String("percent")
            ? TypedNumber::percentText(m_values.serviceChargeValue)
            : Rupiah::number(m_values.serviceChargeValue));
    // A quantity of goods, shown as the quantity rule reads it back.
    m_stokQty->setText(TypedNumber::quantityText(m_values.stokAlertGlobalQty));
    showValues();
    // Lifted only after showValues, whose mode change would otherwise clear the service value set
    // just above.
    m_loading = false;
    m_save->setEnabled(!m_loadFailed);
    if (m_loadFailed)
        m_save->setToolTip(QStringLiteral("Pengaturan gagal dimuat; buka halaman ini lagi untuk menyimpan."));
    m_stack->setCurrentIndex(1);
    // Taken once the fields hold their loaded values; taken earlier, an untouched page would
    // already seem edited.
    m_stored = storedState();
}

// Joins the state of the input fields with the three theme colours, which have no input field of
// their own and would otherwise go unnoticed. QColor::name() gives "#rrggbb", so a change in alpha
// alone does not count as an edit.
QString PengaturanAplikasiPage::storedState() const
{
    return PageBack::fieldState(this) + m_values.themePrimary.name() + m_values.themeSecondary.name()
        + m_values.themeBackground.name();
}

// Pushes m_values into the switches, combos, radios and swatches. Used after loading and again
// after a colour choice. It works from a snapshot, since the setters fire handlers that change
// m_values midway, and puts the snapshot back before it finishes. The number fields are not its
// concern.
void PengaturanAplikasiPage::showValues()
{
    const AppSettings v = m_values; // the setters below write back into m_values
    // These four have handlers that show a dialog or a notice when switched on. Blocking their
    // signals keeps those from popping up just because a stored setting is on. The other controls
    // may fire, as their handlers only update values and visibility.
    const QSignalBlocker b1(m_split), b2(m_sesi), b3(m_imei), b4(m_sewa);
    m_split->setChecked(v.splitPayment);
    m_sesi->setChecked(v.fiturZorvoSesi);
    m_imei->setChecked(v.fiturImei);
    m_sewa->setChecked(v.fiturSewa);
    m_service->setChecked(v.serviceChargeActive);
    m_serviceMode->setCurrentIndex(v.serviceChargeMode == QLatin1String("percent") ? 0 : 1);
    m_salesman->setChecked(v.fiturSalesman);
    m_pekerja->setChecked(v.fiturPekerja);
    m_stokAlert->setChecked(v.stokAlertEnabled);
    (v.stokAlertMode == QLatin1String("global") ? m_stokGlobal : m_stokPerProduk)->setChecked(true);
    m_hargaMode->setCurrentIndex(v.hargaTingkatMode == QLatin1String("qty") ? 1 : 0);
    m_cariMode->setCurrentIndex(v.modePencarianPenjualan == QLatin1String("barcode") ? 1 : 0);
    // Puts back exactly what was read. A stored mode that matches no entry still selects one in
    // the combo, and its handler may have written that entry's value over the stored one.
    m_values = v;
    const QColor colors[3] = { v.themePrimary, v.themeSecondary, v.themeBackground };
    for (int i = 0; i < 3; ++i) {
        m_colorButtons[i]->setStyleSheet(QStringLiteral("QPushButton{background:%1;border:1px solid #9e9e9e;"
                                                        "border-radius:16px;}")
                                             .arg(colors[i].name()));
        m_colorTexts[i]->setText(AppSettings::colorText(colors[i]));
    }
    m_telemetry->setChecked(m_consent);
    updateVisibility();
}

// Decides from m_values which rows are shown, so call it after changing the values, not before.
// The result goes beyond looks: numberOf demands input only from fields that are not hidden. The
// quantity row sits inside the stock block, so it needs both the alert switched on and the global
// mode.
void PengaturanAplikasiPage::updateVisibility()
{
    m_serviceRow->setVisible(m_values.serviceChargeActive);
    m_serviceValueLabel->setText(m_values.serviceChargeMode == QLatin1String("percent") ? QStringLiteral("Nilai (%)")
                                                                                        : QStringLiteral("Nilai (Rp)"));
    m_komisiRow->setVisible(m_values.fiturPekerja);
    m_stokBlock->setVisible(m_values.stokAlertEnabled);
    m_stokQtyRow->setVisible(m_values.stokAlertMode == QLatin1String("global"));
}

// Reads one field as percent, rupiah or quantity and returns nullopt if a visible field cannot be
// used. The old message is hidden first, so a corrected field loses its error on the next try.
// Example: an empty stock quantity with fallback 5 gives 5 when its row is hidden, but "Wajib
// diisi" and nullopt when it is shown.
std::optional<double> PengaturanAplikasiPage::numberOf(QLineEdit *edit, QLabel *error, double fallback, Kind kind)
{
    error->hide();
    const QString text = edit->text().trimmed();
    TypedNumber::Reading read;
    if (kind == Kind::Percent) {
        read = TypedNumber::percent(text);
    } else if (kind == Kind::Rupiah) {
        read = TypedNumber::rupiah(text);
    } else {
        read = TypedNumber::quantity(text);
    }
    // isVisibleTo asks whether the field would be seen if this page were shown, so hiding any
    // container in between counts as well. A hidden field never blocks saving, since the user
    // could not see what to correct.
    if (!edit->isVisibleTo(this)) {
        // A hidden field is saved as it stands; one that holds no number
        // takes the default.
        return text.isEmpty() ? fallback : read.valueOr(fallback);
    }
    if (text.isEmpty()) {
        error->setText(QStringLiteral("Wajib diisi"));
        error->show();
        return std::nullopt;
    }
    // A visible field with text reports through its own error label, and the optional value of the
    // reading is passed on unchanged.
    NumberFields::show(error, read);
    return read.value;
}

// Parses the three number fields, stops at the first problem, and otherwise stores settings, theme
// and consent in that order before leaving. The guard drops a second press during a save and
// refuses to save after a failed load.
void PengaturanAplikasiPage::simpanData()
{
    if (m_saving || m_loadFailed)
        return;
    // The service charge is a percentage or an amount in rupiah by its mode.
    const std::optional<double> service = numberOf(m_serviceValue, m_serviceValueError, 0,
        m_values.serviceChargeMode == QLatin1String("percent") ? Kind::Percent : Kind::Rupiah);
    const std::optional<double> komisi = numberOf(m_komisi, m_komisiError, 0, Kind::Percent);
    const std::optional<double> qty = numberOf(m_stokQty, m_stokQtyError, 5, Kind::Quantity);
    // Tested only after all three were read, so every faulty field shows its message in one go
    // instead of one per attempt.
    if (!service || !komisi || !qty) {
        // Said where she pressed, and the first field at fault brought into
        // view: its own message may lie out of sight.
        const std::pair<QLineEdit *, QLabel *> fields[]
            = { { m_serviceValue, m_serviceValueError }, { m_komisi, m_komisiError }, { m_stokQty, m_stokQtyError } };
        for (const auto &[edit, error] : fields) {
            // isHidden looks at the label's own state, not at whether it is scrolled into view.
            // The array follows the page from top to bottom, so the loop stops at the uppermost
            // faulty field, and the break keeps it to one warning.
            if (error->isHidden())
                continue;
            m_scroll->ensureWidgetVisible(edit);
            edit->setFocus();
            AwesomeHelper::warning(this, error->text());
            break;
        }
        return;
    }
    setSaving(true);
    // Becomes null if the page is destroyed during the calls below, so the failure path can check
    // before it touches the page again.
    QPointer<PengaturanAplikasiPage> self(this);
    try {
        // The parsed numbers go into a copy, and m_values takes them over only after every step
        // has succeeded.
        AppSettings values = m_values;
        values.serviceChargeValue = *service;
        values.komisiGlobal = *komisi;
        values.stokAlertGlobalQty = *qty;
        // Writing comes before the theme update, so a failed write leaves the running theme as it
        // was.
        values.write();
        AppRegistry *registry = AppRegistry::current();
        if (!registry)
            throw DbError(QStringLiteral("Tema tidak tersedia"));
        registry->get<ThemeProvider>().updateTheme(values.themePrimary, values.themeSecondary, values.themeBackground);
        AnalyticsService::instance().setConsent(m_consent);
        AwesomeHelper::success(this, QStringLiteral("Pengaturan berhasil disimpan."));
        m_values = values;
        setSaving(false);
        // The new baseline has to be in place before leaving, or the saved changes would still
        // count as unsaved and bring up the leave question.
        m_stored = storedState();
        PageBack::leave(this);
        emit backRequested();
        return;
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Simpan settings error: ") + QString::fromUtf8(e.what());
        if (self)
            AwesomeHelper::error(this, QStringLiteral("Gagal menyimpan pengaturan."));
    }
    // Only the failure path gets here, as success returns above. It gives the button back for
    // another try.
    if (self)
        setSaving(false);
}

// Sets flag, button and caption together. Ending a save does not enable the button if loading had
// failed, so the lock from loadData holds.
void PengaturanAplikasiPage::setSaving(bool saving)
{
    m_saving = saving;
    m_save->setEnabled(!saving && !m_loadFailed);
    m_save->setText(saving ? QStringLiteral("Menyimpan...") : QStringLiteral("Simpan Pengaturan"));
}

// open() returns at once, so the choice arrives later through the signal. onChosen is therefore
// copied into the lambda, while current is used only during construction and may stay a reference.
// The dialog deletes itself on closing, and a cancelled one does not have to be handled here.
void PengaturanAplikasiPage::pickColor(const QColor &current, std::function<void(const QColor &)> onChosen)
{
    auto *dialog = new ColorPickerDialog(current, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &ColorPickerDialog::chosen, this,
        ScreenGuard::slot(this, [onChosen](const QColor &c) { onChosen(c); }));
    dialog->open();
}

// Goes through three gates in order: permission, the local-file confirmation and the final
// question. Each later step runs in a callback, so withProducts is captured by value at both
// levels. The flag selects the wording and is handed on to DataClearing::clear, which keeps the
// text and the action in step.
void PengaturanAplikasiPage::confirmAndClearData(bool withProducts)
{
    if (!DataClearing::permitted()) {
        AwesomeHelper::error(this, DataClearing::kRefusal);
        return;
    }
    settings_ui::whenLocalFileConfirmed(this, QStringLiteral("Pengosongan data"), [this, withProducts] {
        const QString title = withProducts ? QStringLiteral("Kosongkan Transaksi & Produk")
                                           : QStringLiteral("Kosongkan Data Transaksi");
        const QString text = withProducts
            ? QStringLiteral("PERINGATAN: Tindakan ini akan menghapus SELURUH riwayat transaksi (penjualan, pembelian, "
                             "retur, kas/biaya, hutang, setoran konsinyasi) dan SELURUH master produk & kategori.\n\n"
                             "Data pelanggan dan info toko Anda akan tetap tersimpan.\n\n"
                             "Tindakan ini PERMANEN dan TIDAK DAPAT DIBATALKAN. Apakah Anda yakin?")
            : QStringLiteral("PERINGATAN: Tindakan ini akan menghapus SELURUH riwayat transaksi (penjualan, pembelian, "
                             "retur, kas/biaya, hutang, setoran konsinyasi, shift zorvo, kartu stok). Stok produk akan "
                             "di-reset ke 0.\n\nMaster produk, kategori, dan pelanggan Anda akan tetap tersimpan.\n\n"
                             "Tindakan ini PERMANEN dan TIDAK DAPAT DIBATALKAN. Apakah Anda yakin?");
        QuestionDialog::ask(this, QStringLiteral("clearDataDialog"), title, text, QStringLiteral("Batal"),
            QStringLiteral("Ya, Kosongkan"), [this, withProducts](bool yes) {
                if (!yes)
                    return;
                BusyOverlay::show(this);
                try {
                    DataClearing::clear(DBHelper::database(), withProducts);
                    // Both outcomes dismiss the overlay before showing their message; a path
                    // without it would leave the page covered.
                    BusyOverlay::dismiss(this);
                    AwesomeHelper::success(this,
                        withProducts ? QStringLiteral("Seluruh data transaksi & produk berhasil dikosongkan!")
                                     : QStringLiteral("Seluruh data transaksi berhasil dikosongkan! Stok produk "
                                                      "di-reset ke 0."));
                } catch (const std::exception &e) {
                    BusyOverlay::dismiss(this);
                    AwesomeHelper::error(this, QStringLiteral("Gagal mengosongkan data: ") + errorText(e));
                }
            });
    });
}

// Has its own permission test and refusal text, separate from those for clearing data. The work
// runs inside the confirmation callback, so the try block has to be there too: one around the
// outer call would not catch an error thrown after this method has returned.
void PengaturanAplikasiPage::generateDemo()
{
    if (!DemoData::permitted()) {
        AwesomeHelper::error(this, DemoData::kRefusal);
        return;
    }
    settings_ui::whenLocalFileConfirmed(this, QStringLiteral("Data simulasi"), [this] {
        try {
            DemoData::generate(DBHelper::database());
            SnackBar::show(this,
                QStringLiteral("Berhasil membuat data simulasi! (Kategori, Produk, Pelanggan, Transaksi)"),
                SnackBar::Options { kSettingsGreen, 4000, {}, {}, {} });
        } catch (const std::exception &e) {
            qDebug().noquote() << QStringLiteral("Error generating dummy data: ") + errorText(e);
            SnackBar::show(this, QStringLiteral("Gagal membuat data simulasi: ") + errorText(e),
                SnackBar::Options { kSettingsRed, 4000, {}, {}, {} });
        }
    });
}

// The counterpart of generateDemo, with the same permission test and the same confirmation title.
// Failures are logged and also shown with their detail, unlike a failed save, which shows only a
// general message.
void PengaturanAplikasiPage::deleteDemo()
{
    if (!DemoData::permitted()) {
        AwesomeHelper::error(this, DemoData::kRefusal);
        return;
    }
    settings_ui::whenLocalFileConfirmed(this, QStringLiteral("Data simulasi"), [this] {
        try {
            DemoData::remove(DBHelper::database());
            SnackBar::show(this, QStringLiteral("Berhasil menghapus seluruh data simulasi!"),
                SnackBar::Options { kOrange, 4000, {}, {}, {} });
        } catch (const std::exception &e) {
            qDebug().noquote() << QStringLiteral("Error deleting dummy data: ") + errorText(e);
            SnackBar::show(this, QStringLiteral("Gagal menghapus data simulasi: ") + errorText(e),
                SnackBar::Options { kSettingsRed, 4000, {}, {}, {} });
        }
    });
}
