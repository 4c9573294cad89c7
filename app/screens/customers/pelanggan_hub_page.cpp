/*
 * Shows a menu of two cards, one for the customer list and one for customer savings, each with a
 * live figure in its subtitle. The constructor first shows general texts and then calls
 * loadCounts, which queries the database and rewrites both subtitles. A click creates the page by
 * its name in the ScreenCatalog and pushes it on the navigator. When that page is destroyed the
 * figures are loaded again, so changes made there show up on return.
 */
#include "pelanggan_hub_page.h"

#include "customers/pelanggan_store.h"
#include "database/db_error.h"
#include "formats/rupiah.h"
#include "repositories/base/base_konsumen_repository.h"
#include "screens/cash/cash_ui.h"
#include "screens/shell/screen_catalog.h"
#include "services/app_registry.h"
#include "widgets/app_navigator.h"
#include "widgets/auth_ui.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/screen_guard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Builds a card as one push button with labels laid out inside it. The subtitle label is handed
// back through the pointer because its text changes later; the button owns it. The object name
// also goes into the style rule, so it must be unique and usable as a style sheet id.
QPushButton *menuCard(const QString &objectName, const QString &icon, const QColor &color, const QString &title,
    QLabel **subtitle, QWidget *parent)
{
    auto *card = new QPushButton(parent);
    card->setObjectName(objectName);
    card->setCursor(Qt::PointingHandCursor);
    card->setMinimumHeight(88);
    card->setStyleSheet(QStringLiteral("QPushButton#%1{background:white;border:1px solid #e0e0e0;border-radius:14px;"
                                       "text-align:left;}QPushButton#%1:hover{background:#f5f9ff;}")
                            .arg(objectName));
    auto *line = new QHBoxLayout(card);
    line->setContentsMargins(16, 12, 16, 12);
    line->setSpacing(14);
    auto *badge = new QLabel(card);
    badge->setFixedSize(52, 52);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(Icons::pixmap(icon, color, 28));
    // The disc is the icon's colour at an alpha of 40 out of 255. HexArgb is needed to keep that
    // alpha in the text, and a radius of 26 on a 52 pixel square makes a full circle.
    badge->setStyleSheet(QStringLiteral("background:%1;border-radius:26px;")
                             .arg(QColor(color.red(), color.green(), color.blue(), 40).name(QColor::HexArgb)));
    // Without this the labels would take the mouse themselves; hover and clicks belong to the
    // button as a whole.
    badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(badge);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *t = new QLabel(title, card);
    QFont f = t->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.15);
    t->setFont(f);
    t->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(t);
    *subtitle = new QLabel(card);
    (*subtitle)->setObjectName(objectName + QStringLiteral("Sub"));
    (*subtitle)->setStyleSheet(QStringLiteral("color:#757575;"));
    (*subtitle)->setWordWrap(true);
    (*subtitle)->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(*subtitle);
    line->addLayout(texts, 1);
    auto *chevron = new QLabel(card);
    chevron->setPixmap(Icons::pixmap(QStringLiteral("chevron_right"), QColor(0x9e, 0x9e, 0x9e), 24));
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(chevron);
    return card;
}

} // namespace

PelangganHubPage::PelangganHubPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pelangganHubPage"));
    auth_ui::fillBackground(this, LiveTheme::background());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(cash_ui::pageBar(
        QStringLiteral("Menu Pelanggan"), QStringLiteral("pelangganHubBack"), this, LiveTheme::primary()));
    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 16, 16, 16);
    body->setSpacing(12);
    body->addWidget(auth_ui::heading(QStringLiteral("Pelanggan & Tabungan"), this, 1.2));
    auto *data = menuCard(QStringLiteral("hubDataPelanggan"), QStringLiteral("people"), QColor(0x19, 0x76, 0xd2),
        QStringLiteral("Data Pelanggan"), &m_dataSub, this);
    auto *tabungan = menuCard(QStringLiteral("hubTabunganPelanggan"), QStringLiteral("savings"),
        QColor(0x00, 0x89, 0x7b), QStringLiteral("Tabungan Pelanggan"), &m_tabunganSub, this);
    body->addWidget(data);
    body->addWidget(tabungan);
    body->addStretch(1);
    column->addLayout(body, 1);
    // Both subtitles get their general text while m_loading is still true; loadCounts replaces
    // them at the end of the constructor.
    m_dataSub->setText(dataSubtitle());
    m_tabunganSub->setText(tabunganSubtitle());
    connect(data, &QPushButton::clicked, this,
        ScreenGuard::slot(this, [this] { openScreen(QStringLiteral("PelangganPage")); }));
    connect(tabungan, &QPushButton::clicked, this,
        ScreenGuard::slot(this, [this] { openScreen(QStringLiteral("TabunganPelangganPage")); }));
    loadCounts();
}

QString PelangganHubPage::dataSubtitle() const
{
    return m_loading ? QStringLiteral("Kelola data member, riwayat belanja, & poin loyalitas")
                     : QString::number(m_jumlah) + QStringLiteral(" Member Terdaftar • Poin & Riwayat Belanja");
}

QString PelangganHubPage::tabunganSubtitle() const
{
    return m_loading
        ? QStringLiteral("Setor, tarik tunai, simpan kembalian, & mutasi deposit")
        : QStringLiteral("Total Saldo: ") + Rupiah::format(m_totalSaldo) + QStringLiteral(" • Setor & Tarik Tunai");
}

void PelangganHubPage::loadCounts()
{
    // A failed load shows no message; the figures keep what they had.
    try {
        auto &repo = AppRegistry::current()->get<BaseKonsumenRepository>();
        // Both figures are read into locals first. If the second query throws, neither member has
        // changed, so the two subtitles never mix an old figure with a new one.
        const double total = repo.getTotalSemuaTabungan();
        // Counted in the database: a long list is not read just to count it.
        const int count = PelangganStore::jumlah(AppRegistry::activeDatabaseSource()());
        m_jumlah = count;
        m_totalSaldo = total;
    } catch (const std::exception &e) {
        qWarning("PelangganHubPage: %s", qPrintable(errorText(e)));
    }
    // Cleared after a failure too, so the subtitles then show the figures held so far instead of
    // the general texts.
    m_loading = false;
    m_dataSub->setText(dataSubtitle());
    m_tabunganSub->setText(tabunganSubtitle());
}

void PelangganHubPage::openScreen(const QString &className)
{
    AppNavigator *nav = AppNavigator::of(this);
    // The navigator is looked for before the page is created, so a page that could not be shown is
    // not built and left without an owner.
    if (!nav)
        return;
    QWidget *screen = ScreenCatalog::create(className);
    if (!screen)
        return;
    // Connected before the push, so the page's end is noticed however soon it comes. With this
    // page as the context, Qt drops the connection if the hub is destroyed first, and loadCounts
    // does not run on a dead object.
    connect(screen, &QObject::destroyed, this, [this] { loadCounts(); });
    nav->push(screen);
}
