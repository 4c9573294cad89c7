/*
 * Lets the cashier pick serial numbers for one product line, by ticking, typing or scanning.
 * pilih() works out which numbers may be offered, opens the dialog and hands the answer to a
 * callback. Inside the dialog m_chosen is the truth and the list is a filtered picture of it:
 * ticks write to it through itemChanged, scans append to it directly, and fill() redraws from it.
 * A number hidden by the search therefore stays chosen.
 */
#include "imei_selector_dialog.h"

#include "checkout/penjualan_controller.h"
#include "database/row_values.h"
#include "repositories/base/base_transaksi_repository.h"
#include "screens/products/scanner_page.h"
#include "widgets/app_navigator.h"
#include "widgets/awesome_helper.h"
#include "widgets/icons.h"
#include "widgets/screen_guard.h"
#include "widgets/snack_bar.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

ImeiSelectorDialog::ImeiSelectorDialog(const QStringList &choices, const QStringList &chosen, QWidget *parent)
    : QDialog(parent)
    , m_chosen(chosen)
{
    setObjectName(QStringLiteral("imeiSelectorDialog"));
    setWindowTitle(QStringLiteral("Pilih IMEI / SN"));
    // Numbers already chosen are merged in, so they can be shown and unticked even if the stock
    // list no longer offers them. Choices A, B with C chosen give A, B, C.
    QStringList all = choices + chosen;
    all.removeDuplicates();
    all.sort();
    m_choices = all;
    auto *v = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Pilih IMEI / SN"), this);
    title->setStyleSheet(QStringLiteral("font-weight:bold;font-size:17px;"));
    v->addWidget(title);
    auto *row = new QHBoxLayout;
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("imeiSearch"));
    m_search->setPlaceholderText(QStringLiteral("Cari Serial Number..."));
    row->addWidget(m_search, 1);
    // A keyboard-wedge scanner may also type the code and Enter into the search.
    auto *scanBtn = new QPushButton(
        Icons::icon(QStringLiteral("qr_code_scanner"), QColor(0x47, 0x55, 0x69), 18), QString(), this);
    scanBtn->setObjectName(QStringLiteral("imeiScan"));
    scanBtn->setToolTip(QStringLiteral("Scan"));
    row->addWidget(scanBtn);
    v->addLayout(row);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("imeiList"));
    v->addWidget(m_list, 1);
    m_empty = new QLabel(QStringLiteral("Tidak ada data IMEI"), this);
    m_empty->setObjectName(QStringLiteral("imeiEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    v->addWidget(m_empty);
    auto *foot = new QHBoxLayout;
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("imeiCount"));
    foot->addWidget(m_count, 1);
    auto *batal = new QPushButton(QStringLiteral("Batal"), this);
    batal->setObjectName(QStringLiteral("imeiBatal"));
    auto *simpan = new QPushButton(QStringLiteral("Simpan"), this);
    simpan->setObjectName(QStringLiteral("imeiSimpan"));
    foot->addWidget(batal);
    foot->addWidget(simpan);
    v->addLayout(foot);
    setMinimumSize(380, 420);
    setMaximumHeight(500);
    connect(batal, &QPushButton::clicked, this, &QDialog::reject);
    connect(simpan, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_search, &QLineEdit::textChanged, this, [this] { fill(); });
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        const QString code = m_search->text().trimmed();
        if (code.isEmpty())
            return;
        // Clearing first refills the list without a filter, so the scanned number is visible with
        // its tick afterwards.
        m_search->clear();
        scan(code);
    });
    connect(scanBtn, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { openScanner(); }));
    // Reacts to the cashier's ticks. The contains() check keeps a number from being added twice,
    // and the count is of m_chosen, including numbers the search hides.
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        const QString sn = item->text();
        if (item->checkState() == Qt::Checked && !m_chosen.contains(sn))
            m_chosen.append(sn);
        else if (item->checkState() == Qt::Unchecked)
            m_chosen.removeAll(sn);
        m_count->setText(QStringLiteral("Terpilih: %1 unit").arg(m_chosen.size()));
    });
    fill();
}

void ImeiSelectorDialog::fill()
{
    const QString q = m_search->text().toLower();
    // Needed to keep the selection: setFlags() already reports a change while the new item is
    // still unticked, and the itemChanged handler would then remove the number from m_chosen
    // before its tick is set.
    QSignalBlocker block(m_list);
    m_list->clear();
    for (const QString &sn : m_choices) {
        // Upper and lower case are alike here, and an empty search matches each number.
        if (!sn.toLower().contains(q))
            continue;
        auto *item = new QListWidgetItem(sn, m_list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(m_chosen.contains(sn) ? Qt::Checked : Qt::Unchecked);
    }
    m_list->setVisible(m_list->count() > 0);
    m_empty->setVisible(m_list->count() == 0);
    m_count->setText(QStringLiteral("Terpilih: %1 unit").arg(m_chosen.size()));
}

void ImeiSelectorDialog::openScanner()
{
    // The scanner is a page of the window under the dialogs: this picker and
    // the dialogs it was opened from step aside while it is shown and come
    // back, in the same order, with the code.
    QWidget *from = parentWidget();
    // Climbs past nested dialogs to the first widget that isn't one, since the scanner page needs
    // a navigator to open in.
    while (from && qobject_cast<QDialog *>(from))
        from = from->parentWidget();
    if (!from || !AppNavigator::of(from)) {
        qDebug().noquote() << QStringLiteral("Scan error: ") + QStringLiteral("tidak ada halaman untuk pemindai");
        // Without a page to host the scanner, the cursor goes to the search field, where the code
        // can be typed instead.
        m_search->setFocus();
        return;
    }
    // Prepending puts the outermost dialog first. With a picker B opened from a dialog A the list
    // is A, B: B is hidden before A, and A reopened before B, so the picker ends up on top.
    // Dialogs that were already hidden are left out and stay hidden.
    QList<QPointer<QDialog>> aside;
    for (QWidget *w = this; w && w != from; w = w->parentWidget()) {
        if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible())
            aside.prepend(d);
    }
    for (auto it = aside.crbegin(); it != aside.crend(); ++it)
        (*it)->hide();
    // The scanner answers later, and the picker or a dialog under it may be gone by then; the
    // guarded pointers turn null instead of dangling.
    QPointer<ImeiSelectorDialog> self(this);
    ScannerPage::open(from, [self, aside](const std::optional<QString> &code) {
        for (const QPointer<QDialog> &d : aside) {
            if (d)
                d->open();
        }
        if (self && code && !code->isEmpty())
            self->scan(*code);
    });
}

// Needs an exact match, including case, unlike the search. An unknown number is refused, and
// scanning a chosen one again leaves it chosen rather than unticking it.
void ImeiSelectorDialog::scan(const QString &code)
{
    if (!m_choices.contains(code)) {
        AwesomeHelper::error(this, QStringLiteral("IMEI tidak ditemukan di daftar stok produk ini."));
        return;
    }
    if (m_chosen.contains(code)) {
        SnackBar::show(this, QStringLiteral("IMEI sudah terpilih"));
        return;
    }
    m_chosen.append(code);
    fill();
    SnackBar::show(this, QStringLiteral("IMEI ") + code + QStringLiteral(" terpilih ✅"));
}

// Returns at once; the answer comes through `done`. No value means cancelled, while an empty list
// means the cashier saved with nothing ticked, so callers must keep the two apart.
void ImeiSelectorDialog::pilih(QWidget *from, PenjualanController &controller, qint64 idProduk,
    const QStringList &chosen, int excludeLine, std::function<void(const std::optional<QStringList> &)> done)
{
    QStringList stock = controller.transaksiRepository().getAvailableImeis(idProduk);
    // Numbers another line of this cart holds are spoken for.
    QSet<QString> held;
    const Rows &cart = controller.keranjang();
    for (int i = 0; i < cart.size(); ++i) {
        // The line being edited doesn't block its own numbers. A negative excludeLine skips no
        // line, as for a product not in the cart yet.
        if (i == excludeLine)
            continue;
        for (const QString &sn : cart[i].value(QStringLiteral("imeis")).toStringList())
            held.insert(sn);
    }
    QStringList offered;
    // With A, B, C in stock and B held by another line, A and C are offered.
    for (const QString &sn : stock) {
        if (!held.contains(sn))
            offered.append(sn);
    }
    auto *d = new ImeiSelectorDialog(offered, chosen, from);
    d->setAttribute(Qt::WA_DeleteOnClose);
    // `from` is the context object, so the callback is dropped if that widget is destroyed first.
    // The dialog deletes itself after closing, but chosen() can still be read while finished is
    // being delivered.
    QObject::connect(d, &QDialog::finished, from, [d, done](int result) {
        if (done)
            done(result == QDialog::Accepted ? std::optional<QStringList>(d->chosen()) : std::nullopt);
    });
    d->open();
}
