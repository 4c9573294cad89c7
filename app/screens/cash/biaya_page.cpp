#include "biaya_page.h"

#include "cash_ui.h"
#include "formats/rupiah.h"
#include "repositories/base/base_biaya_repository.h"
#include "repositories/base/base_transaksi_repository.h"
#include "services/app_registry.h"
#include "services/permission_service.h"
#include "widgets/app_navigator.h"
#include "widgets/auth_ui.h"
#include "widgets/awesome_helper.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/screen_guard.h"

#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

BaseBiayaRepository &biaya()
{
    return AppRegistry::current()->get<BaseBiayaRepository>();
}

BaseTransaksiRepository &transaksi()
{
    return AppRegistry::current()->get<BaseTransaksiRepository>();
}

QString withoutDots(QString text)
{
    return text.remove(u'.');
}

// The typed amount, 0 when it is not a whole number.
qint64 readNominal(const QString &text)
{
    bool ok = false;
    const qint64 v = withoutDots(text).toLongLong(&ok);
    return ok ? v : 0;
}

const QString kWajib = QStringLiteral("Wajib diisi");

} // namespace

BiayaPage::BiayaPage(QWidget *parent)
    : QWidget(parent)
    , m_tanggal(QDate::currentDate().toString(Qt::ISODate))
{
    setObjectName(QStringLiteral("biayaPage"));
    auth_ui::fillBackground(this, LiveTheme::background());
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(
        cash_ui::pageBar(QStringLiteral("Biaya Operasional"), QStringLiteral("biayaBack"), this, LiveTheme::primary()));

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("biayaScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("biayaBody"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    column->addWidget(auth_ui::heading(QStringLiteral("Input Biaya Hari Ini"), body, 1.2));

    auto *kasLabel = new QLabel(QStringLiteral("Jenis Kas"), body);
    column->addWidget(kasLabel);
    m_jenisKas = new QComboBox(body);
    m_jenisKas->setObjectName(QStringLiteral("biayaJenisKas"));
    m_jenisKas->setMinimumHeight(36);
    kasLabel->setBuddy(m_jenisKas);
    column->addWidget(m_jenisKas);

    m_kategori = new auth_ui::FormField(
        QStringLiteral("biayaKategori"), QStringLiteral("Kategori (wajib)"), QStringLiteral("category"), body);
    m_kategori->setCheck(auth_ui::notBlank(kWajib));
    column->addWidget(m_kategori);
    m_deskripsi = new auth_ui::FormField(
        QStringLiteral("biayaDeskripsi"), QStringLiteral("Deskripsi (opsional)"), QStringLiteral("notes"), body);
    column->addWidget(m_deskripsi);
    m_nominal = new auth_ui::FormField(
        QStringLiteral("biayaNominal"), QStringLiteral("Nominal"), QStringLiteral("payments"), body);
    m_nominal->setCheck(auth_ui::notBlank(kWajib));
    m_nominal->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    column->addWidget(m_nominal);
    connect(m_nominal->edit(), &QLineEdit::textChanged, this, ScreenGuard::slot(this, [this] { autoFormatNominal(); }));

    auto *quick = new QHBoxLayout;
    for (const qint64 v : { 10000, 20000, 50000, 100000 }) {
        auto *b = new QPushButton(Rupiah::group(v), body);
        b->setObjectName(QStringLiteral("biayaQuick_") + QString::number(v));
        b->setCursor(Qt::PointingHandCursor);
        quick->addWidget(b);
        connect(b, &QPushButton::clicked, this, ScreenGuard::slot(this, [this, v] { addQuickAmount(v); }));
    }
    column->addLayout(quick);

    m_save = auth_ui::mainButton(QStringLiteral("Simpan"), LiveTheme::primary(), Qt::white, body);
    m_save->setObjectName(QStringLiteral("biayaSimpan"));
    m_save->setIcon(Icons::icon(QStringLiteral("save"), Qt::white));
    column->addWidget(m_save);
    connect(m_save, &QPushButton::clicked, this,
        ScreenGuard::slot(
            this, [this] { save(); }, QStringLiteral("Gagal menyimpan biaya: ")));

    auto *divider = new QFrame(body);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color:#dddddd;"));
    column->addWidget(divider);
    column->addWidget(auth_ui::heading(QStringLiteral("Riwayat Biaya Hari Ini"), body, 1.2));
    m_empty = new QLabel(QStringLiteral("Belum ada data"), body);
    m_empty->setObjectName(QStringLiteral("biayaEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    column->addWidget(m_empty);
    m_list = new QVBoxLayout;
    m_list->setSpacing(8);
    column->addLayout(m_list);
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    if (!PermissionService::hasPermission(QStringLiteral("biaya"), QStringLiteral("read"))) {
        QTimer::singleShot(0, this, ScreenGuard::slot(this, [this] {
            AwesomeHelper::error(
                this, QStringLiteral("Akses ditolak! Anda tidak memiliki izin mengelola biaya operasional."));
            cash_ui::leave(this);
        }));
    }
    ScreenGuard::run(
        this, [this] { reload(); }, QStringLiteral("Gagal memuat data: "));
    ScreenGuard::run(
        this,
        [this] {
            for (const QVariantMap &row : transaksi().getJenisKasList(true))
                m_jenisKas->addItem(row.value(QStringLiteral("nama")).toString());
            if (m_jenisKas->count() > 0)
                m_jenisKas->setCurrentIndex(0);
        },
        QStringLiteral("Gagal memuat jenis kas: "));
    auth_ui::setUpButtons(this);
}

std::optional<QString> BiayaPage::formatNominal(const QString &text)
{
    QString digits = withoutDots(text);
    while (digits.startsWith(u'0'))
        digits.remove(0, 1);
    if (digits.isEmpty())
        return QString();
    bool ok = false;
    const qint64 v = digits.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return Rupiah::group(v);
}

void BiayaPage::autoFormatNominal()
{
    QLineEdit *edit = m_nominal->edit();
    const std::optional<QString> formatted = formatNominal(edit->text());
    if (!formatted || *formatted == edit->text())
        return;
    edit->setText(*formatted);
    edit->setCursorPosition(int(formatted->size()));
}

void BiayaPage::addQuickAmount(qint64 value)
{
    QLineEdit *edit = m_nominal->edit();
    edit->setText(Rupiah::group(readNominal(edit->text()) + value));
    edit->setCursorPosition(int(edit->text().size()));
    edit->setFocus();
}

void BiayaPage::save()
{
    if (!PermissionService::hasPermission(QStringLiteral("biaya"), QStringLiteral("create"))) {
        AwesomeHelper::error(
            this, QStringLiteral("Akses ditolak! Anda tidak memiliki izin menambah biaya operasional."));
        return;
    }
    if (!auth_ui::validateAll({ m_kategori, m_nominal })) {
        AwesomeHelper::warning(this, QStringLiteral("Isi semua field yang wajib."));
        return;
    }
    const qint64 nominal = readNominal(m_nominal->text());
    if (nominal <= 0) {
        AwesomeHelper::warning(this, QStringLiteral("Nominal tidak boleh 0."));
        return;
    }
    if (m_jenisKas->currentIndex() < 0) {
        AwesomeHelper::warning(this, QStringLiteral("Pilih jenis kas."));
        return;
    }
    // One save at a time: the button stays off until this one has ended.
    m_save->setEnabled(false);
    struct Reenable {
        QPushButton *button;
        ~Reenable() { button->setEnabled(true); }
    } reenable { m_save };
    biaya().insertBiaya({
        { QStringLiteral("tanggal"), m_tanggal },
        { QStringLiteral("kategori"), m_kategori->text() },
        { QStringLiteral("deskripsi"), m_deskripsi->text() },
        { QStringLiteral("nominal"), nominal },
        { QStringLiteral("jenis_kas"), m_jenisKas->currentText() },
    });
    AwesomeHelper::success(this, QStringLiteral("Biaya berhasil disimpan."));
    m_kategori->edit()->clear();
    m_deskripsi->edit()->clear();
    m_nominal->edit()->clear();
    m_nominal->edit()->setFocus();
    reload();
}

void BiayaPage::askDelete(qint64 id)
{
    AwesomeHelper::confirm(this, QStringLiteral("Hapus Biaya"), QStringLiteral("Yakin ingin menghapus biaya ini?"),
        ScreenGuard::slot(
            this,
            [this, id](bool yes) {
                if (!yes)
                    return;
                biaya().deleteBiaya(id);
                reload();
                AwesomeHelper::success(this, QStringLiteral("Data berhasil dihapus."));
            },
            QStringLiteral("Gagal menghapus biaya: ")));
}

void BiayaPage::reload()
{
    m_rows = biaya().getBiaya(m_tanggal);
    rebuildCards();
}

void BiayaPage::rebuildCards()
{
    while (QLayoutItem *item = m_list->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    m_empty->setVisible(m_rows.isEmpty());
    for (const QVariantMap &row : std::as_const(m_rows)) {
        const qint64 id = row.value(QStringLiteral("id")).toLongLong();
        const QString suffix = QString::number(id);
        auto *card = new QFrame;
        card->setObjectName(QStringLiteral("biayaCard_") + suffix);
        card->setStyleSheet(QStringLiteral("QFrame#%1{background:white;border:1px solid #e0e0e0;border-radius:10px;}")
                                .arg(card->objectName()));
        auto *line = new QHBoxLayout(card);
        line->setContentsMargins(12, 8, 8, 8);
        auto *texts = new QVBoxLayout;
        auto *title = new QLabel(row.value(QStringLiteral("kategori")).toString() + QStringLiteral(" - ")
                + Rupiah::format(row.value(QStringLiteral("nominal")).toDouble()),
            card);
        title->setObjectName(QStringLiteral("biayaCardTitle_") + suffix);
        QFont f = title->font();
        f.setBold(true);
        title->setFont(f);
        const QVariant deskripsi = row.value(QStringLiteral("deskripsi"));
        auto *sub = new QLabel((deskripsi.isNull() ? QStringLiteral("-") : deskripsi.toString()) + u'\n'
                + QStringLiteral("Kas: ") + row.value(QStringLiteral("jenis_kas")).toString(),
            card);
        sub->setObjectName(QStringLiteral("biayaCardText_") + suffix);
        sub->setStyleSheet(QStringLiteral("color:#555555;"));
        texts->addWidget(title);
        texts->addWidget(sub);
        line->addLayout(texts, 1);
        auto *del = new QToolButton(card);
        del->setObjectName(QStringLiteral("biayaDelete_") + suffix);
        del->setIcon(Icons::icon(QStringLiteral("delete"), QColor(0xd3, 0x2f, 0x2f)));
        del->setIconSize(QSize(24, 24));
        del->setAutoRaise(true);
        del->setToolTip(QStringLiteral("Hapus"));
        line->addWidget(del);
        connect(del, &QToolButton::clicked, this, ScreenGuard::slot(this, [this, id] { askDelete(id); }));
        m_list->addWidget(card);
    }
}
