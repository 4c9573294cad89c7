/*
 * Builds and runs the store information form: a summary card with logo and address above the
 * editable fields for name, address, region, phone, tax and receipt footer. The constructor builds
 * every widget first, then checks the permission; only a permitted user gets a queued load that
 * fills the fields and swaps the waiting page for the form. Edits to the name, address and region
 * fields flow through one summary refresh, while the store is written when the form is saved. The
 * logo takes a separate path and is stored or removed at once, with its path kept in the page so
 * that a later save passes it on too. The three region fields depend on each other from province
 * down to district, and their pickers keep the lower levels consistent with the upper ones.
 */
#include "info_toko_page.h"

#include "platform/platform_plugins.h"
#include "platform/plugin_interfaces.h"
#include "screens/shell/screen_catalog.h"
#include "services/analytics_service.h"
#include "services/permission_service.h"
#include "settings/app_settings.h"
#include "settings/store_profile.h"
#include "settings/wilayah_indonesia_helper.h"
#include "settings_ui.h"
#include "widgets/app_navigator.h"
#include "widgets/auth_ui.h"
#include "widgets/awesome_helper.h"
#include "widgets/dialog_keys.h"
#include "widgets/form_rules.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/page_back.h"
#include "widgets/screen_guard.h"
#include "wilayah_picker.h"

#include <QAction>
#include <QDebug>
#include <QDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The same red as the #d32f2f in the style sheet of the Hapus Logo button, so a change to one
// needs the other.
const QColor kRed(0xD3, 0x2F, 0x2F);

// Appends the label and then the input to the form, so the order of calls in buildContent is the
// order on screen. The parent owns both widgets, and the returned pointer is only borrowed.
QLineEdit *lineField(QVBoxLayout *form, const QString &objectName, const QString &label, QWidget *parent)
{
    form->addWidget(new QLabel(label, parent));
    auto *e = new QLineEdit(parent);
    e->setObjectName(objectName);
    e->setMinimumHeight(36);
    form->addWidget(e);
    return e;
}

QPlainTextEdit *twoLines(QVBoxLayout *form, const QString &objectName, const QString &label, QWidget *parent)
{
    form->addWidget(new QLabel(label, parent));
    auto *e = new QPlainTextEdit(parent);
    e->setObjectName(objectName);
    // Without this, Tab would type a tab character into the text instead of moving on to the next
    // field.
    e->setTabChangesFocus(true);
    // Room for two lines of the current font plus 20 pixels for frame and margins: a line spacing
    // of 16 gives 16 * 2 + 20 = 52. Longer text scrolls.
    e->setFixedHeight(e->fontMetrics().lineSpacing() * 2 + 20);
    form->addWidget(e);
    return e;
}

// A read-only region input: a tap opens its picker; while it holds text a
// clear button replaces the drop-down arrow.
class RegionField : public QLineEdit {
public:
    // The callbacks run long after construction, so whatever they capture must live as long as the
    // field. Here they capture the page, which owns the field.
    RegionField(const QString &objectName, std::function<void()> onTap, std::function<void()> onClear, QWidget *parent)
        : QLineEdit(parent)
        , m_onTap(std::move(onTap))
    {
        setObjectName(objectName);
        // Read-only blocks typing but not setText or clear, so the text can change only through
        // code: a picker's choice, a clear or a load.
        setReadOnly(true);
        setMinimumHeight(36);
        setCursor(Qt::PointingHandCursor);
        m_arrow = addAction(
            Icons::icon(QStringLiteral("arrow_drop_down"), QColor(0x61, 0x61, 0x61)), QLineEdit::TrailingPosition);
        m_clear
            = addAction(Icons::icon(QStringLiteral("clear"), QColor(0x61, 0x61, 0x61)), QLineEdit::TrailingPosition);
        m_clear->setObjectName(objectName + QStringLiteral("Clear"));
        m_clear->setToolTip(QStringLiteral("Kosongkan"));
        connect(m_arrow, &QAction::triggered, this, [this] { m_onTap(); });
        connect(m_clear, &QAction::triggered, this, [onClear] { onClear(); });
        // Listening to textChanged keeps the icons right for changes made from code as well, such
        // as loadData filling the field.
        connect(this, &QLineEdit::textChanged, this, [this] { sync(); });
        // A new field is empty and has sent no signal yet, so without this call both icons would
        // show at once.
        sync();
    }

protected:
    // Opens the picker on release, after the base class has finished its own handling. A click on
    // the clear icon does not get here, because QLineEdit shows its actions as child buttons that
    // take their own mouse events.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QLineEdit::mouseReleaseEvent(event);
        m_onTap();
    }

private:
    // Shows exactly one of the two icons: clear when there is text, the arrow when there is none.
    void sync()
    {
        const bool filled = !text().isEmpty();
        m_clear->setVisible(filled);
        m_arrow->setVisible(!filled);
    }

    std::function<void()> m_onTap;
    QAction *m_arrow;
    QAction *m_clear;
};

// Appends an error label directly below the field added last and stores it through the out
// pointer, so it has to be called right after the field it belongs to.
QWidget *withError(QVBoxLayout *form, QLabel **error, const QString &objectName, QWidget *parent)
{
    *error = settings_ui::fieldError(objectName, parent);
    form->addWidget(*error);
    return *error;
}

} // namespace

// Every widget is built before the permission is known, so a refused page still has valid member
// pointers. Such a page simply never leaves the waiting page, since only loadData switches the
// stack.
InfoTokoPage::InfoTokoPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("infoTokoPage"));
    auth_ui::fillBackground(this, LiveTheme::background());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QFrame *bar = settings_ui::pageBar(QStringLiteral("Info Toko"), QStringLiteral("infoTokoBack"), this);
    QToolButton *settingsAction
        = auth_ui::barAction(QStringLiteral("settings"), QStringLiteral("Pengaturan Aplikasi"), Qt::white, bar);
    settingsAction->setObjectName(QStringLiteral("openPengaturanAplikasi"));
    QToolButton *backupAction
        = auth_ui::barAction(QStringLiteral("backup"), QStringLiteral("Kelola Backup"), Qt::white, bar);
    backupAction->setObjectName(QStringLiteral("openKelolaBackup"));
    bar->layout()->addWidget(settingsAction);
    bar->layout()->addWidget(backupAction);
    column->addWidget(bar);

    auto *holder = new QWidget(this);
    m_stack = new QStackedLayout(holder);
    // Added first, so it is index 0 and the page shown at the start. The form becomes index 1, the
    // number loadData switches to; the order of these two calls must stay.
    m_stack->addWidget(auth_ui::waitingPage(
        QStringLiteral("infoTokoLoading"), QStringLiteral("Memuat..."), QStringLiteral("infoTokoLoadingText"), holder));
    m_stack->addWidget(buildContent());
    column->addWidget(holder, 1);
    auth_ui::setUpButtons(this);

    // Nothing of the profile is read, and none of its actions offered, for
    // someone who may not change it.
    if (!checkPermission()) {
        for (QToolButton *action : { settingsAction, backupAction }) {
            action->setEnabled(false);
            action->hide();
        }
        // Leaving here means that neither action is connected and no load is queued.
        return;
    }
    connect(settingsAction, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] { openAppSettings(); }));
    connect(backupAction, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] {
        if (AppNavigator *nav = AppNavigator::of(this))
            nav->push(ScreenCatalog::create(QStringLiteral("BackupRestorePage")));
    }));
    // Runs from the event loop once the constructor has returned, so by then the caller has the
    // page and can have placed it in its window.
    QTimer::singleShot(0, this, ScreenGuard::slot(this, [this] { loadData(); }));
}

// Returns whether the user may edit the store information. On refusal it also sets m_denied and
// queues the message and the way back, because the page is still under construction here and its
// creator does not hold it yet.
bool InfoTokoPage::checkPermission()
{
    if (PermissionService::hasPermission(QStringLiteral("settings"), QStringLiteral("update_info")))
        return true;
    m_denied = true;
    QTimer::singleShot(0, this, ScreenGuard::slot(this, [this] {
        const QString refusal = QStringLiteral("Akses ditolak! Anda tidak memiliki izin mengubah info toko.");
        AwesomeHelper::error(this, refusal);
        // Inside a workspace pane the page stays, showing the refusal.
        PageBack::turnBack(this, refusal);
    }));
    return false;
}

// Creates the scrolling form and connects its signals, but fills in no values. The signals that
// call refreshSummary are connected at the end, when every widget that method touches exists.
QWidget *InfoTokoPage::buildContent()
{
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("infoTokoScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *outer = new QHBoxLayout(body);
    outer->setContentsMargins(16, 16, 16, 16);
    auto *content = new QWidget(body);
    // Keeps the fields from stretching across a wide window; on a narrower one the content shrinks
    // with it.
    content->setMaximumWidth(720);
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    outer->addWidget(content);

    // Summary card.
    QVBoxLayout *summary = settings_ui::card(QStringLiteral("infoTokoSummary"), QString(), col, content);
    auto *line = new QHBoxLayout;
    m_logoBox = new QPushButton(content);
    m_logoBox->setObjectName(QStringLiteral("logoPreview"));
    // The box is 86 pixels square and a logo at most 80, which leaves 3 pixels on each side for
    // the border and the rounded corners.
    m_logoBox->setFixedSize(86, 86);
    m_logoBox->setIconSize(QSize(80, 80));
    line->addWidget(m_logoBox, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    m_summaryName = new QLabel(content);
    m_summaryName->setObjectName(QStringLiteral("summaryNama"));
    QFont f = m_summaryName->font();
    f.setBold(true);
    // Relative to the inherited font, so a 10 point font gives a 12 point name.
    f.setPointSizeF(f.pointSizeF() * 1.2);
    m_summaryName->setFont(f);
    m_summaryName->setWordWrap(true);
    texts->addWidget(m_summaryName);
    m_summaryAddress = new QLabel(content);
    m_summaryAddress->setObjectName(QStringLiteral("summaryAlamat"));
    m_summaryAddress->setWordWrap(true);
    m_summaryAddress->setStyleSheet(QStringLiteral("color:#616161;"));
    texts->addWidget(m_summaryAddress);
    auto *logoButtons = new QHBoxLayout;
    auto *pilih = settings_ui::filledButton(
        QStringLiteral("pilihLogo"), QStringLiteral("Pilih Logo"), LiveTheme::primary(), content);
    m_hapusLogo = new QPushButton(QStringLiteral("Hapus Logo"), content);
    m_hapusLogo->setObjectName(QStringLiteral("hapusLogo"));
    m_hapusLogo->setMinimumHeight(40);
    m_hapusLogo->setStyleSheet(QStringLiteral("QPushButton{color:#d32f2f;border:1px solid #d32f2f;border-radius:8px;"
                                              "padding:0 16px;background:white;}"));
    logoButtons->addWidget(pilih);
    logoButtons->addWidget(m_hapusLogo);
    logoButtons->addStretch(1);
    texts->addLayout(logoButtons);
    line->addLayout(texts, 1);
    summary->addLayout(line);
    connect(pilih, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { pilihLogo(); }));
    connect(m_hapusLogo, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { hapusLogo(); }));
    connect(m_logoBox, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { showLogoPreview(); }));

    // Form card.
    QVBoxLayout *form
        = settings_ui::card(QStringLiteral("infoTokoForm"), QStringLiteral("Pengaturan Informasi Toko"), col, content);
    m_nama = lineField(form, QStringLiteral("tokoNama"), QStringLiteral("Nama Toko"), content);
    withError(form, &m_namaError, QStringLiteral("tokoNamaError"), content);
    m_alamat = twoLines(form, QStringLiteral("tokoAlamat"), QStringLiteral("Alamat"), content);
    withError(form, &m_alamatError, QStringLiteral("tokoAlamatError"), content);
    form->addWidget(new QLabel(QStringLiteral("Provinsi (opsional)"), content));
    m_provinsi = new RegionField(
        QStringLiteral("tokoProvinsi"), [this] { ScreenGuard::run(this, [this] { pilihProvinsi(); }); },
        [this] {
            // A regency and a district mean nothing without their province, so clearing an upper
            // level clears the levels below it. The regency field does the same for the district,
            // and the district clears only itself.
            m_provinsi->clear();
            m_kabupaten->clear();
            m_kecamatan->clear();
            refreshSummary();
        },
        content);
    form->addWidget(m_provinsi);
    auto *pair = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Kabupaten/Kota (opsional)"), content));
    m_kabupaten = new RegionField(
        QStringLiteral("tokoKabupaten"), [this] { ScreenGuard::run(this, [this] { pilihKabupaten(); }); },
        [this] {
            m_kabupaten->clear();
            m_kecamatan->clear();
            refreshSummary();
        },
        content);
    left->addWidget(m_kabupaten);
    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Kecamatan (opsional)"), content));
    m_kecamatan = new RegionField(
        QStringLiteral("tokoKecamatan"), [this] { ScreenGuard::run(this, [this] { pilihKecamatan(); }); },
        [this] {
            m_kecamatan->clear();
            refreshSummary();
        },
        content);
    right->addWidget(m_kecamatan);
    pair->addLayout(left, 1);
    pair->addLayout(right, 1);
    form->addLayout(pair);
    m_hp = lineField(form, QStringLiteral("tokoHp"), QStringLiteral("Nomor HP"), content);
    // An input hint only chooses the on-screen keyboard and rejects nothing. The phone and tax
    // rules are enforced in simpanData.
    m_hp->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    withError(form, &m_hpError, QStringLiteral("tokoHpError"), content);
    m_pajak = lineField(form, QStringLiteral("tokoPajak"), QStringLiteral("Pajak Default (%)"), content);
    m_pajak->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    withError(form, &m_pajakError, QStringLiteral("tokoPajakError"), content);
    m_footer = twoLines(form, QStringLiteral("tokoFooter"), QStringLiteral("Footer Struk (opsional)"), content);
    settings_ui::addPerPcNote(
        form, QStringLiteral("Info toko dan footer struk"), QStringLiteral("Pajak default"), content);
    m_save = settings_ui::filledButton(
        QStringLiteral("simpanInfoToko"), QStringLiteral("Simpan Info Toko"), LiveTheme::primary(), content);
    m_save->setMinimumHeight(48);
    form->addSpacing(8);
    form->addWidget(m_save);
    col->addStretch(1);
    scroll->setWidget(body);
    connect(m_save, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { simpanData(); }));
    // Enter in a one-line field saves the form, as the button does.
    for (QLineEdit *field : { m_nama, m_hp, m_pajak })
        DialogKeys::onEnter(field, ScreenGuard::slot(this, [this] { simpanData(); }));
    connect(m_nama, &QLineEdit::textChanged, this, [this] { refreshSummary(); });
    connect(m_alamat, &QPlainTextEdit::textChanged, this, [this] { refreshSummary(); });
    // Covers changes made by the pickers and by loadData too, since textChanged also fires for
    // setText.
    for (QLineEdit *region : { m_provinsi, m_kabupaten, m_kecamatan })
        connect(region, &QLineEdit::textChanged, this, [this] { refreshSummary(); });
    return scroll;
}

// Fills the form from the stored profile and settings. It runs once after construction and again
// when the app settings page opened from here is destroyed, and each run replaces what the fields
// hold.
void InfoTokoPage::loadData()
{
    settings_ui::refreshShopWide(this);
    try {
        const StoreProfile p = StoreProfile::read();
        m_nama->setText(p.nama.value_or(QString()));
        m_alamat->setPlainText(p.alamat.value_or(QString()));
        m_provinsi->setText(p.provinsi.value_or(QString()));
        m_kabupaten->setText(p.kabupaten.value_or(QString()));
        m_kecamatan->setText(p.kecamatan.value_or(QString()));
        m_hp->setText(p.hp.value_or(QString()));
        m_footer->setPlainText(p.footer.value_or(QString()));
        // The tax the till charges: none until one is stored, so a save of
        // the other fields never starts charging one.
        m_pajak->setText(p.pajak.value_or(QStringLiteral("0")));
        m_logoPath = p.logo;
        const AppSettings a = AppSettings::read();
        // These two settings have no field on this page. They are kept only so that simpanData can
        // hand them on in its form, which is why they are read again after a visit to the app
        // settings.
        m_fiturSalesman = a.fiturSalesman;
        m_fiturZorvoSesi = a.fiturZorvoSesi;
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Load info toko error: ") + QString::fromUtf8(e.what());
        AwesomeHelper::error(this, QStringLiteral("Gagal memuat data toko."));
    }
    // The setText calls above already refreshed the summary, but before m_logoPath was assigned,
    // so the logo needs this last refresh.
    refreshSummary();
    // Placed after the catch block so that a failed load also ends the waiting page; the user then
    // sees the form together with the error message.
    m_stack->setCurrentIndex(1);
}

// Puts the current field texts into a temporary profile, so the summary is composed by the same
// StoreProfile method as a stored address. Nothing is read from or written to the store.
QString InfoTokoPage::alamatLengkap() const
{
    StoreProfile p;
    p.alamat = m_alamat->toPlainText();
    p.kecamatan = m_kecamatan->text();
    p.kabupaten = m_kabupaten->text();
    p.provinsi = m_provinsi->text();
    return p.alamatLengkap();
}

// Redraws the summary card from the fields and m_logoPath. It changes none of the inputs it
// listens to, so it cannot trigger itself through textChanged.
void InfoTokoPage::refreshSummary()
{
    const QString nama = m_nama->text().trimmed();
    m_summaryName->setText(nama.isEmpty() ? QStringLiteral("Nama Toko belum diatur") : nama);
    m_summaryAddress->setText(alamatLengkap());
    // Depends on a path being set, not on the file being there, so a logo whose file has vanished
    // can still be removed.
    m_hapusLogo->setVisible(m_logoPath.has_value());
    const QColor grey(0x9e, 0x9e, 0x9e);
    // The neutral look for the first two cases below. The branch with a real picture replaces it
    // with a white background.
    m_logoBox->setStyleSheet(
        QStringLiteral("QPushButton{background:#eeeeee;border:1px solid #e0e0e0;border-radius:12px;}"));
    if (!m_logoPath) {
        m_logoBox->setIcon(Icons::icon(QStringLiteral("storefront"), grey, 40));
        m_logoBox->setIconSize(QSize(40, 40));
        m_logoBox->setEnabled(false);
        m_logoBox->setToolTip(QString());
    } else if (!QFileInfo::exists(*m_logoPath)) {
        m_logoBox->setIcon(Icons::icon(QStringLiteral("broken_image"), grey, 40));
        m_logoBox->setIconSize(QSize(40, 40));
        m_logoBox->setEnabled(false);
        // Shows the path that was expected, which helps to find out where the missing file should
        // be.
        m_logoBox->setToolTip(*m_logoPath);
    } else {
        QPixmap pm(*m_logoPath);
        m_logoBox->setIcon(QIcon(pm));
        // Fits the picture into 80 by 80 without distorting it: a logo of 400 by 200 gets an icon
        // size of 80 by 40.
        m_logoBox->setIconSize(pm.size().scaled(80, 80, Qt::KeepAspectRatio));
        m_logoBox->setStyleSheet(QStringLiteral("QPushButton{background:white;border:1px solid #e0e0e0;"
                                                "border-radius:12px;}"));
        m_logoBox->setEnabled(true);
        m_logoBox->setToolTip(QStringLiteral("Lihat logo"));
    }
}

void InfoTokoPage::setSaving(bool saving)
{
    m_saving = saving;
    m_save->setEnabled(!saving);
    m_save->setText(saving ? QStringLiteral("Menyimpan...") : QStringLiteral("Simpan Info Toko"));
}

// Checks the whole form, then stores it and reports the result. Every check runs before the first
// return, so all the errors appear together instead of one per attempt.
void InfoTokoPage::simpanData()
{
    // Both the button and Enter in a field lead here. Disabling the button does not stop Enter, so
    // the flag is what prevents a second save during a running one.
    if (m_saving)
        return;
    bool ok = true;
    // Shows or hides one error and folds the result into ok, which stays false once a field has
    // failed. With a name filled in and an address of spaces only, ok goes from true to true and
    // then to false.
    auto required = [&](QLabel *error, const QString &text) {
        const bool empty = text.trimmed().isEmpty();
        error->setText(QStringLiteral("Wajib diisi"));
        error->setVisible(empty);
        ok = ok && !empty;
    };
    required(m_namaError, m_nama->text());
    required(m_alamatError, m_alamat->toPlainText());
    // The rule comes back as the message itself, and an empty string means that the number is
    // accepted.
    const QString phoneRule = form_rules::checkPhone(m_hp->text());
    m_hpError->setText(phoneRule);
    m_hpError->setVisible(!phoneRule.isEmpty());
    const bool taxOk = StoreProfile::isValidTax(m_pajak->text());
    m_pajakError->setText(QStringLiteral("Masukkan angka 0 - 100"));
    m_pajakError->setVisible(!taxOk);
    if (!ok || !taxOk || !phoneRule.isEmpty())
        return;
    setSaving(true);
    // Lets the code after the save notice that the page has been destroyed in the meantime, so
    // that neither the error message nor setSaving touches a dead object.
    QPointer<InfoTokoPage> self(this);
    try {
        // The values are matched by position, and many neighbours are plain strings, so two
        // swapped entries would still compile and end up in the wrong fields. Keep this order
        // equal to that of the members of StoreProfile::Form.
        StoreProfile::Form form { m_nama->text(), m_alamat->toPlainText(), m_provinsi->text(), m_kabupaten->text(),
            m_kecamatan->text(), m_hp->text(), m_footer->toPlainText(), m_pajak->text(), m_logoPath, m_fiturSalesman,
            m_fiturZorvoSesi };
        StoreProfile::save(form);
        AwesomeHelper::success(this, QStringLiteral("Info toko berhasil disimpan."));
        AnalyticsService::instance().refreshStoreProfile();
        AnalyticsService::instance().trackEvent(QStringLiteral("update_info_toko"));
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Simpan info toko error: ") + QString::fromUtf8(e.what());
        if (self)
            AwesomeHelper::error(this, QStringLiteral("Gagal menyimpan info toko."));
    }
    // Reached after success and after a caught failure alike, so the button does not stay on
    // "Menyimpan..." when the save throws.
    if (self)
        setSaving(false);
}

// Works in three steps joined by callbacks: the print disclaimer, the platform's file chooser,
// then importLogo with the chosen path. Answering no, a failed reply or an empty path ends the
// chain without changing the logo.
void InfoTokoPage::pilihLogo()
{
    QuestionDialog *d
        = QuestionDialog::ask(this, QStringLiteral("logoDisclaimer"), QStringLiteral("Disklaimer Cetak Logo"),
            QStringLiteral("Hasil cetak logo bisa berbeda tergantung printer thermal Anda.\nJika hasil tidak sempurna, "
                           "gunakan opsi \"Hapus Logo\"."),
            QStringLiteral("Batal"), QStringLiteral("Lanjut"), [this](bool yes) {
                if (!yes)
                    return;
                auto *selector = PlatformPlugins::get<FileSelectorPlugin>();
                if (!selector) {
                    AwesomeHelper::error(this, QStringLiteral("Gagal memilih atau memproses logo."));
                    return;
                }
                // The reply may come after the user has left the page, so the callback holds a
                // guarded pointer and gives up when the page is gone.
                QPointer<InfoTokoPage> self(this);
                selector->chooseFiles({ QStringLiteral("Pilih Logo"),
                                          { QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                              QStringLiteral("bmp"), QStringLiteral("gif"), QStringLiteral("webp") },
                                          false },
                    [self](const PluginReply &reply) {
                        if (!self || !reply.ok() || reply.value().isEmpty())
                            return;
                        ScreenGuard::run(self, [&] { self->importLogo(reply.value()); });
                    });
            });
    // Going on is not a destructive choice here, so the confirm button swaps its red for the
    // theme's primary colour. If the style sheet does not contain that red, the replacement leaves
    // it as it is.
    if (auto *yes = d->findChild<QPushButton *>(QStringLiteral("logoDisclaimerYes")))
        yes->setStyleSheet(yes->styleSheet().replace(QStringLiteral("#d32f2f"), LiveTheme::primary().name()));
}

// Turns the chosen picture into the store logo and makes it current at once, without waiting for
// the form to be saved. The source file is only read; the processed copy goes to the profile's own
// logo path.
void InfoTokoPage::importLogo(const QString &path)
{
    QImageReader reader(path);
    // Applies the orientation stored in the image, such as the EXIF tag of a phone photo, which
    // would otherwise come out turned on its side.
    reader.setAutoTransform(true);
    const QImage source = reader.read();
    if (source.isNull()) {
        AwesomeHelper::error(this, QStringLiteral("Gagal membaca gambar."));
        return;
    }
    try {
        const QImage logo = StoreProfile::processLogo(source);
        const QString target = StoreProfile::logoFilePath();
        // The file is written before its path is recorded. If writing fails, the throw skips
        // setLogo and the assignment below, so the recorded path stays what it was.
        if (!logo.save(target, "PNG"))
            throw DbError(QStringLiteral("File logo tidak dapat ditulis: ") + target);
        StoreProfile::setLogo(target);
        m_logoPath = target;
        refreshSummary();
        AwesomeHelper::success(this, QStringLiteral("Logo berhasil diimpor dan disimpan."));
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Pilih logo error: ") + QString::fromUtf8(e.what());
        AwesomeHelper::error(this, QStringLiteral("Gagal memilih atau memproses logo."));
    }
}

// Asks first, then removes the logo. Both the button on the summary card and the one in the
// preview dialog come through here, so they share the same question.
void InfoTokoPage::hapusLogo()
{
    QuestionDialog::ask(this, QStringLiteral("hapusLogoDialog"), QStringLiteral("Hapus Logo"),
        QStringLiteral("Yakin ingin menghapus logo toko saat ini?"), QStringLiteral("Batal"), QStringLiteral("Hapus"),
        [this](bool yes) {
            if (!yes)
                return;
            try {
                StoreProfile::removeLogo();
                // Reset only after removeLogo has returned. If that throws, the page keeps its
                // path and goes on showing the logo.
                m_logoPath.reset();
                refreshSummary();
                AwesomeHelper::success(this, QStringLiteral("Logo toko dihapus."));
            } catch (const std::exception &e) {
                qDebug().noquote() << QStringLiteral("Hapus logo error: ") + QString::fromUtf8(e.what());
                AwesomeHelper::error(this, QStringLiteral("Gagal menghapus logo."));
            }
        });
}

void InfoTokoPage::showLogoPreview()
{
    // The box is enabled according to the last refreshSummary, and the file may have disappeared
    // since, so it is checked again here.
    if (!m_logoPath || !QFileInfo::exists(*m_logoPath))
        return;
    auto *dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("logoPreviewDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Logo Toko"));
    auto *c = new QVBoxLayout(dialog);
    auto *img = new QLabel(dialog);
    // The width is fixed at 300 and the height follows the proportions: 600 by 200 is shown as 300
    // by 100, and smaller pictures are enlarged.
    img->setPixmap(QPixmap(*m_logoPath).scaledToWidth(300));
    c->addWidget(img, 0, Qt::AlignHCenter);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *close = new QPushButton(QStringLiteral("Tutup"), dialog);
    close->setObjectName(QStringLiteral("logoPreviewClose"));
    auto *remove
        = settings_ui::filledButton(QStringLiteral("logoPreviewHapus"), QStringLiteral("Hapus Logo"), kRed, dialog);
    buttons->addWidget(close);
    buttons->addWidget(remove);
    c->addLayout(buttons);
    connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    connect(remove, &QPushButton::clicked, this, ScreenGuard::slot(this, [this, dialog] {
        // Closes the preview before the question opens, so the two dialogs are not stacked and no
        // preview remains of a logo that is about to go.
        dialog->accept();
        hapusLogo();
    }));
    // Unlike exec, open returns immediately. The dialog therefore lives on the heap and deletes
    // itself when closed.
    dialog->open();
}

// Lets the user pick a province and then decides whether the regency below it still fits. The
// regency and district stay if the new province's list contains the regency, and are cleared
// together if it does not.
void InfoTokoPage::pilihProvinsi()
{
    WilayahPicker::pick(this, QStringLiteral("Pilih Provinsi"),
        QStringLiteral("Ketik nama provinsi (cth: Jawa Timur)..."), WilayahIndonesiaHelper::getDaftarProvinsi(),
        m_provinsi->text().trimmed(), [this](const QString &choice) {
            // Has to be read before setText overwrites it. Choosing the same province again, even
            // in other letter case, then leaves the lower levels alone.
            const QString previous = m_provinsi->text();
            m_provinsi->setText(choice);
            if (choice.compare(previous, Qt::CaseInsensitive) != 0) {
                const QStringList list = WilayahIndonesiaHelper::getDaftarKabupaten(choice);
                const QString kab = m_kabupaten->text().trimmed();
                // An empty regency field normally matches nothing in the list, so kept stays false
                // and clearing the two fields is harmless.
                bool kept = false;
                for (const QString &k : list)
                    kept = kept || k.compare(kab, Qt::CaseInsensitive) == 0;
                if (!kept) {
                    m_kabupaten->clear();
                    m_kecamatan->clear();
                }
            }
            refreshSummary();
        });
}

// Picks a regency, from the chosen province or from all of them when none is set. The optional
// afterChoice lets pilihKecamatan continue where it was interrupted; it is captured by value
// because the choice may come after this method has returned.
void InfoTokoPage::pilihKabupaten(std::function<void()> afterChoice)
{
    const QString prov = m_provinsi->text().trimmed();
    WilayahPicker::pick(this,
        prov.isEmpty() ? QStringLiteral("Pilih Kabupaten/Kota (Semua Provinsi)")
                       : QStringLiteral("Pilih Kabupaten/Kota (") + prov + u')',
        QStringLiteral("Ketik nama kabupaten atau kota..."), WilayahIndonesiaHelper::getDaftarKabupaten(prov),
        m_kabupaten->text().trimmed(), [this, afterChoice](const QString &choice) {
            const QString previous = m_kabupaten->text();
            m_kabupaten->setText(choice);
            // A district belongs to one regency, so a different regency makes the old one invalid.
            if (choice.compare(previous, Qt::CaseInsensitive) != 0)
                m_kecamatan->clear();
            // Works upwards when the regency was chosen first: the province is looked up from it.
            // A province that is already set is not replaced, and one that cannot be found leaves
            // the field empty.
            if (m_provinsi->text().trimmed().isEmpty()) {
                if (const auto p = WilayahIndonesiaHelper::findProvinsiByKabupaten(choice))
                    m_provinsi->setText(*p);
            }
            refreshSummary();
            // Called last, so the follow-up step sees the regency and province already in place.
            if (afterChoice)
                afterChoice();
        });
}

// Needs a regency to know which districts to offer. Without one it explains this, opens the
// regency picker and starts itself again after the choice.
void InfoTokoPage::pilihKecamatan()
{
    if (m_kabupaten->text().trimmed().isEmpty()) {
        AwesomeHelper::info(
            this, QStringLiteral("Silakan pilih Kabupaten/Kota terlebih dahulu agar daftar Kecamatan sesuai."));
        QPointer<InfoTokoPage> self(this);
        pilihKabupaten([self] {
            // The check for a non-empty regency stops a loop: an empty choice would bring the
            // second call back into this branch and open the regency picker once more.
            if (self && !self->m_kabupaten->text().trimmed().isEmpty())
                self->pilihKecamatan();
        });
        return;
    }
    const QString kab = m_kabupaten->text().trimmed();
    const QString prov = m_provinsi->text().trimmed();
    WilayahPicker::pick(
        this, QStringLiteral("Pilih Kecamatan (") + kab + u')', QStringLiteral("Ketik nama kecamatan..."), {},
        m_kecamatan->text().trimmed(),
        [this](const QString &choice) {
            m_kecamatan->setText(choice);
            refreshSummary();
        },
        [kab, prov](QObject *context, std::function<void(const QStringList &)> done) {
            WilayahIndonesiaHelper::getDaftarKecamatan(kab, prov, context, std::move(done));
        });
}

// Opens the app settings on top of this page and reloads the form when that page is gone.
void InfoTokoPage::openAppSettings()
{
    // Looked up before the page is created, so without a navigator no page is left over that
    // nobody would own.
    AppNavigator *nav = AppNavigator::of(this);
    if (!nav)
        return;
    QWidget *page = ScreenCatalog::create(QStringLiteral("PengaturanAplikasiPage"));
    QPointer<InfoTokoPage> self(this);
    // The signal fires however the settings page gets closed. The reload renews the two settings
    // that simpanData passes on, which could otherwise overwrite a fresh change with the old
    // values.
    connect(page, &QObject::destroyed, this, [self] {
        if (self && !self->m_denied)
            ScreenGuard::run(self, [&] { self->loadData(); });
    });
    nav->push(page);
}
