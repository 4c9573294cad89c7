/*
 * Closes a cash shift by comparing, per cash type, the balance the system expects with the money
 * counted by hand. The constructor reads the shift's movements first, because the cards are built
 * from them. An index ties the page together: entry i owns the count field, difference label and
 * box at position i, and the number in their object names. Typing in a count redraws that
 * difference, and saving computes the figures again from the same expected() and counted(). The
 * store has the last word, and its answer decides whether the page leaves or stays open for
 * another try.
 */
#include "tutup_kas_page.h"

#include "cash_ui.h"
#include "database/db_error.h"
#include "database/write_key.h"
#include "formats/iso_date.h"
#include "formats/rupiah.h"
#include "formats/shown_date.h"
#include "formats/typed_number.h"
#include "repositories/base/base_kas_sesi_repository.h"
#include "services/app_registry.h"
#include "services/auth_service.h"
#include "widgets/auth_ui.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/page_back.h"
#include "widgets/screen_guard.h"
#include "widgets/snack_bar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Green marks a difference of zero and a movement of zero or more, blue a surplus, and red a
// shortage or a net outflow.
const QColor kGreen(0x2e, 0x7d, 0x32);
const QColor kBlue(0x15, 0x65, 0xc0);
const QColor kRed(0xc6, 0x28, 0x28);

// The style is tied to the object name because QLabel is itself a QFrame: a bare "QFrame" rule
// would draw the border around each label inside the card too.
QFrame *whiteCard(const QString &objectName, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(objectName);
    card->setStyleSheet(
        QStringLiteral("QFrame#%1{background:white;border:1px solid #e0e0e0;border-radius:10px;}").arg(objectName));
    return card;
}

// One "label ... value" line of a card.
QLabel *addRow(QVBoxLayout *column, const QString &label, const QString &value, const QString &valueName)
{
    auto *row = new QHBoxLayout;
    auto *left = new QLabel(label);
    left->setStyleSheet(QStringLiteral("color:#555555;"));
    auto *right = new QLabel(value);
    // The name matters beyond styling: reloadExpected() finds the movement and expected labels
    // again by it.
    right->setObjectName(valueName);
    right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(left);
    row->addWidget(right, 1);
    // The labels were made without a parent; they get one here, from the widget that carries the
    // column's layout.
    column->addLayout(row);
    return right;
}

} // namespace

// m_entries is filled from m_session, not from the parameter, which has been moved from by then.
// This relies on m_session being declared before m_entries in the class.
TutupKasPage::TutupKasPage(KasSesi session, QWidget *parent)
    : QWidget(parent)
    , m_session(std::move(session))
    , m_entries(m_session.pembayaran.value_or(QList<KasSesiPembayaran>()))
{
    setObjectName(QStringLiteral("tutupKasPage"));
    auth_ui::fillBackground(this, LiveTheme::background());
    // When the read fails m_mutasi stays empty, so the cards still appear with the expected
    // balance equal to the float, but saving is switched off below.
    const bool loaded = ScreenGuard::run(
        this,
        [this] {
            m_mutasi = AppRegistry::current()->get<BaseKasSesiRepository>().calculateExpectedBalances(
                m_session.id.value_or(0), m_session.waktuBuka);
        },
        QStringLiteral("Gagal memuat saldo sistem: "));
    // Every cash type that moved in the shift is closed, also one added
    // after the opening (no float): its money would else be in no close.
    for (auto it = m_mutasi.cbegin(); it != m_mutasi.cend(); ++it) {
        const bool listed = std::any_of(
            m_entries.cbegin(), m_entries.cend(), [&it](const KasSesiPembayaran &e) { return e.jenisKas == it.key(); });
        if (listed)
            continue;
        // Just the session id and the name are set, so the new entry carries no row id. It must be
        // appended before buildPage(), which makes one card per entry.
        KasSesiPembayaran added;
        added.idKasSesi = m_session.id;
        added.jenisKas = it.key();
        m_entries.append(added);
    }
    buildPage();
    // Without the system's figures there is nothing right to store.
    m_save->setEnabled(loaded);
}

// Refreshes the figures in place instead of rebuilding the cards, so the typed counts and the note
// survive. A failed read throws before m_mutasi is assigned and leaves the old figures standing;
// the caller has to catch it.
void TutupKasPage::reloadExpected()
{
    m_mutasi = AppRegistry::current()->get<BaseKasSesiRepository>().calculateExpectedBalances(
        m_session.id.value_or(0), m_session.waktuBuka);
    for (int i = 0; i < m_entries.size(); ++i) {
        const QString suffix = QString::number(i);
        const double mutasi = m_mutasi.value(m_entries.at(i).jenisKas, 0.0).toDouble();
        // These names must match the ones entryCard() gives out. A label that isn't found is
        // passed over silently and would keep its old figure.
        if (auto *move = findChild<QLabel *>(QStringLiteral("tutupKasMutasi_") + suffix)) {
            move->setText(Rupiah::format(mutasi));
            move->setStyleSheet(QStringLiteral("color:%1;").arg((mutasi >= 0 ? kGreen : kRed).name()));
        }
        if (auto *exp = findChild<QLabel *>(QStringLiteral("tutupKasSeharusnya_") + suffix))
            exp->setText(Rupiah::format(expected(i)));
        // The count did not change but the expected balance may have, so the difference has to be
        // drawn again by hand; no textChanged comes from here.
        refreshDifference(i);
    }
}

// A cash type without movement counts as 0. A float of 500000 and a movement of -120000 give
// 380000. The index must lie within m_entries.
double TutupKasPage::expected(int index) const
{
    const KasSesiPembayaran &e = m_entries.at(index);
    return e.saldoAwal + m_mutasi.value(e.jenisKas, 0.0).toDouble();
}

// Text that yields no amount counts as 0, so the whole expected balance then shows as a shortage.
// It can be called for an index once entryCard() has added that field.
double TutupKasPage::counted(int index) const
{
    return TypedNumber::rupiah(m_counted.at(index)->text()).valueOr(0);
}

void TutupKasPage::buildPage()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(cash_ui::pageBar(
        QStringLiteral("Tutup Kas & Rekapitulasi"), QStringLiteral("tutupKasBack"), this, cash_ui::kOrange));

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("tutupKasScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("tutupKasBody"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    QFrame *sessionCard = whiteCard(QStringLiteral("tutupKasSessionCard"), body);
    auto *sessionColumn = new QVBoxLayout(sessionCard);
    const QDateTime buka = IsoDate::parse(m_session.waktuBuka);
    // An opening time that can't be parsed is shown as the stored text instead of an empty value.
    addRow(sessionColumn, QStringLiteral("Waktu Buka"),
        buka.isValid() ? ShownDate::locale().toString(buka, QStringLiteral("dd MMM yyyy, HH:mm")) : m_session.waktuBuka,
        QStringLiteral("tutupKasWaktuBuka"));
    // This is the user signed in now, not a name read from the session.
    const std::optional<User> &user = AuthService::currentUser();
    addRow(sessionColumn, QStringLiteral("Zorvo"), user ? user->fullName : QStringLiteral("-"),
        QStringLiteral("tutupKasUser"));
    column->addWidget(sessionCard);

    column->addWidget(auth_ui::heading(QStringLiteral("Detail Saldo per Jenis Kas"), body, 1.1));
    auto *divider = new QFrame(body);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color:#dddddd;"));
    column->addWidget(divider);
    for (int i = 0; i < m_entries.size(); ++i)
        column->addWidget(entryCard(i));

    auto *noteLabel = new QLabel(QStringLiteral("Keterangan / Catatan Penutupan"), body);
    column->addWidget(noteLabel);
    m_note = new QPlainTextEdit(body);
    m_note->setObjectName(QStringLiteral("tutupKasCatatan"));
    // Room for three lines of text in the current font, plus 16 pixels for the frame and margins.
    m_note->setFixedHeight(m_note->fontMetrics().lineSpacing() * 3 + 16);
    noteLabel->setBuddy(m_note);
    column->addWidget(m_note);

    // "&&" shows one "&" rather than marking a shortcut.
    m_save = auth_ui::mainButton(QStringLiteral("SIMPAN && TUTUP KAS"), cash_ui::kOrange, Qt::white, body);
    m_save->setObjectName(QStringLiteral("tutupKasSimpan"));
    column->addWidget(m_save);
    // Inside this class close() means the private method below, which hides QWidget::close().
    // Closing the widget through a QWidget pointer therefore stores nothing.
    connect(m_save, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { close(); }));
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    auth_ui::setUpButtons(this);
}

// Must run once per entry in rising index order, since it appends to m_counted, m_diffLabels and
// m_diffBoxes, which are later read by that index. The card has no parent until buildPage() adds
// it to the column.
QWidget *TutupKasPage::entryCard(int index)
{
    const KasSesiPembayaran &e = m_entries.at(index);
    const QString suffix = QString::number(index);
    QFrame *card = whiteCard(QStringLiteral("tutupKasCard_") + suffix, nullptr);
    auto *column = new QVBoxLayout(card);
    auto *nameRow = new QHBoxLayout;
    auto *icon = new QLabel(card);
    icon->setPixmap(Icons::pixmap(QStringLiteral("account_balance_wallet"), cash_ui::kOrange, 22));
    auto *name = new QLabel(e.jenisKas, card);
    name->setObjectName(QStringLiteral("tutupKasNama_") + suffix);
    name->setStyleSheet(QStringLiteral("color:%1;font-weight:bold;").arg(cash_ui::kOrange.name()));
    nameRow->addWidget(icon);
    nameRow->addWidget(name, 1);
    column->addLayout(nameRow);

    const double mutasi = m_mutasi.value(e.jenisKas, 0.0).toDouble();
    addRow(column, QStringLiteral("Saldo Awal"), Rupiah::format(e.saldoAwal), QStringLiteral("tutupKasAwal_") + suffix);
    QLabel *move = addRow(column, QStringLiteral("Total Masuk/Keluar (Sistem)"), Rupiah::format(mutasi),
        QStringLiteral("tutupKasMutasi_") + suffix);
    move->setStyleSheet(QStringLiteral("color:%1;").arg((mutasi >= 0 ? kGreen : kRed).name()));
    QLabel *exp = addRow(column, QStringLiteral("Saldo Seharusnya (Sistem)"), Rupiah::format(expected(index)),
        QStringLiteral("tutupKasSeharusnya_") + suffix);
    exp->setStyleSheet(QStringLiteral("font-weight:bold;"));

    auto *field = new auth_ui::FormField(QStringLiteral("tutupKasAktual_") + suffix,
        QStringLiteral("Jumlah Uang Fisik (Saldo Aktual)"), QStringLiteral("payments"), card);
    // Starts at the expected balance, rounded half away from zero.
    field->edit()->setText(Rupiah::number(expected(index)));
    field->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    // The text is set before textChanged is connected. The other way round, refreshDifference()
    // would run while the lists have no element for this index yet.
    cash_ui::attachAmountInput(field->edit());
    // Every change redraws the difference, so it follows the typing.
    connect(field->edit(), &QLineEdit::textChanged, this,
        ScreenGuard::slot(this, [this, index] { refreshDifference(index); }));
    column->addWidget(field);
    m_counted << field;

    auto *box = new QFrame(card);
    box->setObjectName(QStringLiteral("tutupKasSelisihBox_") + suffix);
    auto *boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(12, 8, 12, 8);
    auto *boxLabel = new QLabel(QStringLiteral("Selisih"), box);
    boxLabel->setObjectName(QStringLiteral("tutupKasSelisihLabel_") + suffix);
    auto *boxValue = new QLabel(box);
    boxValue->setObjectName(QStringLiteral("tutupKasSelisih_") + suffix);
    boxValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    boxRow->addWidget(boxLabel);
    boxRow->addWidget(boxValue, 1);
    column->addWidget(box);
    m_diffLabels << boxValue;
    m_diffBoxes << box;
    // Draws the first difference, now that the field, label and box are all in their lists.
    refreshDifference(index);
    return card;
}

// Counted minus expected: 375000 counted against 380000 gives -5000 in red, 385000 gives +5000 in
// blue. The plus is added by hand, while a negative amount is left to Rupiah::format().
void TutupKasPage::refreshDifference(int index)
{
    const double diff = counted(index) - expected(index);
    const QColor color = diff == 0 ? kGreen : (diff > 0 ? kBlue : kRed);
    QLabel *value = m_diffLabels.at(index);
    value->setText(diff > 0 ? QStringLiteral("+") + Rupiah::format(diff) : Rupiah::format(diff));
    value->setProperty("selisihColor", color);
    QColor tint = color;
    // The box gets the same colour at alpha 30 of 255, a faint wash. HexArgb keeps that alpha in
    // the style sheet: green becomes #1e2e7d32.
    tint.setAlpha(30);
    QWidget *box = m_diffBoxes.at(index);
    box->setStyleSheet(QStringLiteral("QFrame#%1{background:%2;border-radius:8px;} QLabel{color:%3;font-weight:bold;}")
                           .arg(box->objectName(), tint.name(QColor::HexArgb), color.name()));
}

// Stores the close and leaves the page on success or when the shift was closed already. After
// another failure it gives the button back, with the counts and the note still in place.
void TutupKasPage::close()
{
    // A second call while one is under way is dropped. The flag stays set on the paths that leave
    // the page, so the same page can't store twice.
    if (m_saving)
        return;
    m_saving = true;
    m_save->setEnabled(false);
    m_save->setText(QStringLiteral("Menyimpan…"));
    const QString waktuTutup = IsoDate::now();
    QList<KasSesiPembayaran> figures;
    for (int i = 0; i < m_entries.size(); ++i) {
        const KasSesiPembayaran &e = m_entries.at(i);
        KasSesiPembayaran p;
        // The row id is carried over from the opening; entries added by the constructor have none
        // to carry.
        p.id = e.id;
        p.idKasSesi = m_session.id;
        p.jenisKas = e.jenisKas;
        p.saldoAwal = e.saldoAwal;
        // Expected and counted are taken afresh here rather than from the labels, so the stored
        // difference has the same sign as the one on screen: negative means money is missing.
        p.saldoAkhirSistem = expected(i);
        p.saldoAkhirAktual = counted(i);
        p.selisih = p.saldoAkhirAktual - p.saldoAkhirSistem;
        figures << p;
    }
    try {
        AppRegistry::current()->get<BaseKasSesiRepository>().closeSession(
            m_session.id.value_or(0), figures, m_note->toPlainText(), waktuTutup);
    } catch (const AlreadyStored &e) {
        // Closed already (an earlier press whose answer was lost, or another PC).
        SnackBar::show(this, e.message());
        // Treated like a success for the rest of the program: listeners hear that the shift is
        // closed, and the page leaves without giving the button back.
        emit sessionClosed();
        PageBack::leave(this);
        return;
    } catch (const LimitRefused &e) {
        // The system's figures changed since they were shown: the new ones
        // are shown, and the count is looked at again before another press.
        SnackBar::show(this, e.message());
        // Runs before the button is enabled again, so the next press sends the reloaded figures if
        // the read succeeded.
        ScreenGuard::run(
            this, [this] { reloadExpected(); }, QStringLiteral("Gagal memuat saldo sistem: "));
        m_saving = false;
        m_save->setEnabled(true);
        m_save->setText(QStringLiteral("SIMPAN && TUTUP KAS"));
        return;
    } catch (const std::exception &e) {
        // Nothing is reloaded here: the figures on screen stay as they were and the same close can
        // be tried again.
        SnackBar::show(this, QStringLiteral("Gagal menutup sesi: ") + errorText(e));
        m_saving = false;
        m_save->setEnabled(true);
        m_save->setText(QStringLiteral("SIMPAN && TUTUP KAS"));
        return;
    }
    SnackBar::show(this, QStringLiteral("Sesi berhasil ditutup"));
    emit sessionClosed();
    PageBack::leave(this);
}
