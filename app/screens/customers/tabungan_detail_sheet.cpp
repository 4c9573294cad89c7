/*
 * Shows one customer's savings balance with the movements behind it, and offers deposit,
 * withdrawal and a printed slip. The constructor builds the fixed widgets and then calls
 * loadDetail, which reads balance and movements and rebuilds the list through movementRow and
 * kindOf. The sheet moves no money itself: it hands the customer row and a reload callback to the
 * actions given through setActions, and the receiver runs that callback once a movement is stored.
 * m_saldo feeds the balance label, the state of the withdraw button and the row passed to the
 * actions.
 */
#include "tabungan_detail_sheet.h"

#include "database/db_error.h"
#include "formats/iso_date.h"
#include "formats/rupiah.h"
#include "formats/shown_date.h"
#include "formats/text_key.h"
#include "print/printer_helper.h"
#include "repositories/base/base_konsumen_repository.h"
#include "services/app_registry.h"
#include "widgets/auth_ui.h"
#include "widgets/icons.h"
#include "widgets/screen_guard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Reads through the text form, so whole numbers, fractions and numeric text are all accepted.
// Null, missing or unreadable values count as 0: "15000.5" gives 15000.5 and "abc" gives 0.
double number(const QVariant &v)
{
    bool ok = false;
    const double d = v.toString().toDouble(&ok);
    return ok ? d : 0.0;
}

const QColor kGreen(0x2e, 0x7d, 0x32);
const QColor kAmber(0xff, 0x8f, 0x00);
const QColor kRed(0xc6, 0x28, 0x28);

} // namespace

// Matching ignores case. The sign alone decides in movementRow whether the arrow points down for
// money coming in or up for money going out; the colour tints both arrow and amount.
TabunganDetailSheet::Kind TabunganDetailSheet::kindOf(const QString &jenis)
{
    const QString j = jenis.toUpper();
    // A reversal of an undone sale's movement: its label, the other way.
    if (j.startsWith(QLatin1String("BATAL_"))) {
        // The six characters of the prefix are cut off and the rest is looked up by the same
        // function, so a reversal needs no entry of its own. BATAL_PAKAI_BELANJA finds
        // PAKAI_BELANJA with a minus and becomes "Batal Bayar Belanja" with a plus in green;
        // BATAL_KEMBALIAN turns a plus into a minus in amber.
        const Kind undone = kindOf(j.mid(6));
        const bool wasIn = undone.sign == u'+';
        return { QStringLiteral("Batal ") + undone.label, wasIn ? u'-' : u'+', wasIn ? kAmber : kGreen };
    }
    if (j == QLatin1String("SETOR"))
        return { QStringLiteral("Setor Tabungan"), u'+', kGreen };
    if (j == QLatin1String("KEMBALIAN"))
        return { QStringLiteral("Kembalian Belanja"), u'+', kGreen };
    if (j == QLatin1String("TARIK"))
        return { QStringLiteral("Tarik Tunai"), u'-', kAmber };
    if (j == QLatin1String("PAKAI_BELANJA"))
        return { QStringLiteral("Bayar Belanja"), u'-', kRed };
    return { QStringLiteral("Setor Tabungan"), u'-', kRed };
}

// The row passed in supplies name, phone and a first balance; the closing loadDetail call replaces
// that balance with the stored one when the read succeeds. setActions may follow later, because
// the buttons look up the actions only when pressed.
TabunganDetailSheet::TabunganDetailSheet(qint64 customerId, const QVariantMap &customer, QWidget *parent)
    : QDialog(parent)
    , m_id(customerId)
    , m_customer(customer)
    , m_saldo(number(customer.value(key("saldo_tabungan"))))
{
    setObjectName(QStringLiteral("tabunganDetailSheet"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Tabungan Pelanggan"));
    // Half the parent window's width but at least 480, and 78 percent of its height: a window of
    // 900 by 1000 gives 480 by 780, since half of 900 is only 450.
    if (parent)
        resize(std::max(480, parent->window()->width() / 2), int(parent->window()->height() * 0.78));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    auto *who = new QVBoxLayout;
    const QVariant nama = customer.value(key("nama"));
    auto *name = auth_ui::heading(nama.isNull() ? QStringLiteral("Pelanggan") : nama.toString(), this, 1.2);
    name->setObjectName(QStringLiteral("tabunganDetailNama"));
    name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    who->addWidget(name);
    const QVariant hp = customer.value(key("no_hp"));
    auto *phone = new QLabel(hp.isNull() ? QStringLiteral("-") : hp.toString(), this);
    phone->setStyleSheet(QStringLiteral("color:#616161;"));
    who->addWidget(phone);
    header->addLayout(who, 1);
    auto *balance = new QVBoxLayout;
    auto *caption = new QLabel(QStringLiteral("Saldo Tabungan"), this);
    caption->setAlignment(Qt::AlignRight);
    balance->addWidget(caption);
    m_saldoLabel = new QLabel(this);
    m_saldoLabel->setObjectName(QStringLiteral("tabunganDetailSaldo"));
    m_saldoLabel->setAlignment(Qt::AlignRight);
    QFont big = m_saldoLabel->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    m_saldoLabel->setFont(big);
    m_saldoLabel->setStyleSheet(QStringLiteral("color:%1;").arg(kGreen.name()));
    balance->addWidget(m_saldoLabel);
    header->addLayout(balance);
    column->addLayout(header);

    auto *actions = new QHBoxLayout;
    auto *setor
        = new QPushButton(Icons::icon(QStringLiteral("add_circle"), Qt::white), QStringLiteral("Setor Tabungan"), this);
    setor->setObjectName(QStringLiteral("tabunganDetailSetor"));
    m_tarik = new QPushButton(Icons::icon(QStringLiteral("payments"), Qt::white), QStringLiteral("Tarik Tunai"), this);
    m_tarik->setObjectName(QStringLiteral("tabunganDetailTarik"));
    for (auto [b, c] : { std::pair { setor, kGreen }, std::pair { m_tarik, kAmber } }) {
        b->setMinimumHeight(42);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:10px;"
                                        "font-weight:bold;}QPushButton:disabled{background:#bdbdbd;}")
                             .arg(c.name()));
        actions->addWidget(b);
    }
    column->addLayout(actions);

    auto *historyLine = new QHBoxLayout;
    auto *historyIcon = new QLabel(this);
    historyIcon->setPixmap(Icons::pixmap(QStringLiteral("history"), QColor(0x61, 0x61, 0x61), 22));
    historyLine->addWidget(historyIcon);
    auto *history = new QLabel(QStringLiteral("Riwayat Mutasi Tabungan"), this);
    QFont bold = history->font();
    bold.setBold(true);
    history->setFont(bold);
    historyLine->addWidget(history, 1);
    column->addLayout(historyLine);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("tabunganDetailScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    m_empty = new QLabel(QStringLiteral("Belum ada riwayat mutasi tabungan"), body);
    m_empty->setObjectName(QStringLiteral("tabunganDetailKosong"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color:#757575;"));
    bodyColumn->addWidget(m_empty);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(8);
    bodyColumn->addLayout(m_rows);
    bodyColumn->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    QPointer<TabunganDetailSheet> self(this);
    // The callback travels on to the transaction dialog and may run after this sheet has closed
    // and deleted itself; the guarded pointer then turns it into a no-op.
    auto reload = [self] {
        if (self)
            self->loadDetail();
    };
    // Before setActions the stored function is empty, and calling an empty std::function throws,
    // so the press does nothing instead.
    connect(setor, &QPushButton::clicked, this, ScreenGuard::slot(this, [this, reload] {
        if (m_onSetor)
            m_onSetor(latestCustomer(), reload);
    }));
    connect(m_tarik, &QPushButton::clicked, this, ScreenGuard::slot(this, [this, reload] {
        if (m_onTarik)
            m_onTarik(latestCustomer(), reload);
    }));
    m_saldoLabel->setText(Rupiah::format(m_saldo));
    m_tarik->setEnabled(m_saldo > 0);
    loadDetail();
}

void TabunganDetailSheet::setActions(Action onSetor, Action onTarik)
{
    m_onSetor = std::move(onSetor);
    m_onTarik = std::move(onTarik);
}

// Puts the last loaded balance over the row given at opening, so a withdrawal is checked against
// the current figure. Opened at 50000 and reloaded after a deposit of 20000, the sheet passes on
// 70000. Name and phone stay as given.
QVariantMap TabunganDetailSheet::latestCustomer() const
{
    QVariantMap row = m_customer;
    row.insert(key("saldo_tabungan"), m_saldo);
    return row;
}

void TabunganDetailSheet::loadDetail()
{
    // A failed load shows no message; balance and list stay as they were.
    try {
        auto &repo = AppRegistry::current()->get<BaseKonsumenRepository>();
        // Both reads finish in locals before either member changes, so a failure in the second
        // cannot pair a new balance with an old list.
        const double saldo = repo.getSaldoTabungan(m_id);
        Rows mutasi = repo.getMutasiTabungan(m_id, 100);
        m_saldo = saldo;
        m_mutasi = std::move(mutasi);
    } catch (const std::exception &e) {
        qWarning("TabunganDetailSheet: %s", qPrintable(errorText(e)));
    }
    m_saldoLabel->setText(Rupiah::format(m_saldo));
    m_tarik->setEnabled(m_saldo > 0);
    // takeAt hands over the layout item only: the item is deleted here and its widget separately
    // through deleteLater, which waits for the event loop so that a row is not destroyed while one
    // of its own signals is still running.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    m_empty->setVisible(m_mutasi.isEmpty());
    for (int i = 0; i < m_mutasi.size(); ++i)
        m_rows->addWidget(movementRow(m_mutasi.at(i), i));
}

// Returns a frame without a parent; loadDetail adds it to m_rows, and the layout gives it the
// scroll body as parent, which then owns it.
QWidget *TabunganDetailSheet::movementRow(const QVariantMap &m, int index)
{
    const QVariant jenisValue = m.value(key("jenis"));
    // A missing kind counts as SETOR, both for the label and for the print button further down.
    const QString jenis = jenisValue.isNull() ? QStringLiteral("SETOR") : jenisValue.toString().toUpper();
    const Kind kind = kindOf(jenis);
    const double nominal = number(m.value(key("nominal")));
    const QVariant kasValue = m.value(key("jenis_kas"));
    const QString kas = kasValue.isNull() ? QStringLiteral("Kas") : kasValue.toString();
    const QString tanggal = m.value(key("tanggal")).toString();
    // An unreadable date is shown as the stored text instead of being dropped, here and on the
    // slip.
    const QDateTime at = IsoDate::parse(tanggal);
    const QString when
        = at.isValid() ? ShownDate::locale().toString(at, QStringLiteral("dd MMM yyyy, HH:mm")) : tanggal;
    const QString catatan = m.value(key("catatan")).toString();

    auto *row = new QFrame;
    row->setObjectName(QStringLiteral("tabunganMutasi_") + QString::number(index));
    // The selector names this one frame because QLabel derives from QFrame: a plain QFrame rule
    // would draw the border around the labels inside the row as well.
    row->setStyleSheet(QStringLiteral("QFrame#%1{background:white;border:1px solid #e0e0e0;border-radius:10px;}")
                           .arg(row->objectName()));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(12, 8, 12, 8);
    auto *arrow = new QLabel(row);
    arrow->setPixmap(Icons::pixmap(
        kind.sign == u'+' ? QStringLiteral("arrow_downward") : QStringLiteral("arrow_upward"), kind.color, 24));
    line->addWidget(arrow, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *label = new QLabel(kind.label, row);
    label->setObjectName(QStringLiteral("tabunganMutasiLabel"));
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    texts->addWidget(label);
    auto *meta = new QLabel(when + QStringLiteral(" • ") + kas, row);
    meta->setStyleSheet(QStringLiteral("color:#757575;"));
    texts->addWidget(meta);
    if (!catatan.isEmpty()) {
        auto *note = new QLabel(catatan, row);
        note->setWordWrap(true);
        texts->addWidget(note);
    }
    auto *after
        = new QLabel(QStringLiteral("Saldo akhir: ") + Rupiah::format(number(m.value(key("saldo_sesudah")))), row);
    after->setStyleSheet(QStringLiteral("color:#616161;"));
    texts->addWidget(after);
    line->addLayout(texts, 1);
    auto *right = new QVBoxLayout;
    auto *amount = new QLabel(QString(kind.sign) + Rupiah::format(nominal), row);
    amount->setObjectName(QStringLiteral("tabunganMutasiNominal"));
    amount->setFont(bold);
    amount->setStyleSheet(QStringLiteral("color:%1;").arg(kind.color.name()));
    amount->setAlignment(Qt::AlignRight);
    right->addWidget(amount);
    // Only plain deposits and withdrawals offer a slip; change put aside, purchases paid from
    // savings and reversals do not.
    if (jenis == QLatin1String("SETOR") || jenis == QLatin1String("TARIK")) {
        auto *print = new QToolButton(row);
        print->setObjectName(QStringLiteral("tabunganMutasiCetak"));
        print->setToolTip(QStringLiteral("Cetak Bukti"));
        print->setIcon(Icons::icon(QStringLiteral("print"), QColor(0x61, 0x61, 0x61)));
        print->setAutoRaise(true);
        // The slip is filled now and copied into the click handler, so it prints this movement's
        // own before and after balances even when later movements have changed the current one.
        PrinterHelper::TabunganSlip slip;
        slip.catatan = catatan;
        slip.jenis = jenis;
        slip.metode = kas;
        const QVariant nama = m_customer.value(key("nama"));
        slip.namaPelanggan = nama.isNull() ? QStringLiteral("Pelanggan") : nama.toString();
        slip.noHp = m_customer.value(key("no_hp")).toString();
        slip.nominal = nominal;
        slip.saldoAwal = number(m.value(key("saldo_sebelum")));
        slip.saldoAkhir = number(m.value(key("saldo_sesudah")));
        slip.tanggal = at.isValid() ? at.toString(QStringLiteral("dd/MM/yyyy HH:mm")) : tanggal;
        connect(print, &QToolButton::clicked, this,
            ScreenGuard::slot(this, [slip] { PrinterHelper::cetakBuktiTabungan(slip); }));
        right->addWidget(print, 0, Qt::AlignRight);
    }
    line->addLayout(right);
    return row;
}
