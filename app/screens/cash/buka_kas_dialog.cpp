/*
 * Builds a modal form with one opening-balance field per cash type and turns the entries into a
 * stored shift. The constructor lays out the fixed frame, load() then fills the scroll area with
 * fields, and submit() validates them and reads them back. m_fields and m_jenisKas are parallel
 * lists: load() appends to both in the same pass and submit() pairs them by index, so neither may
 * be reordered or filtered alone. A failed validation or a failed store leaves the dialog open
 * with the entries in place.
 */
#include "buka_kas_dialog.h"

#include "cash_ui.h"
#include "database/db_error.h"
#include "formats/iso_date.h"
#include "formats/rupiah.h"
#include "formats/typed_number.h"
#include "repositories/base/base_kas_sesi_repository.h"
#include "repositories/base/base_transaksi_repository.h"
#include "services/app_registry.h"
#include "services/auth_service.h"
#include "widgets/auth_ui.h"
#include "widgets/icons.h"
#include "widgets/screen_guard.h"
#include "widgets/snack_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

BukaKasDialog::BukaKasDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("bukaKasDialog"));
    setWindowTitle(QStringLiteral("Buka Sesi Zorvo"));
    setModal(true);
    setMinimumWidth(420);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 16);

    auto *titleRow = new QHBoxLayout;
    auto *key = new QLabel(this);
    key->setPixmap(Icons::pixmap(QStringLiteral("key"), cash_ui::kOrange, 24));
    titleRow->addWidget(key);
    auto *title = auth_ui::heading(QStringLiteral("Buka Sesi Zorvo"), this, 1.3);
    title->setObjectName(QStringLiteral("bukaKasTitle"));
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);
    auto *hint = new QLabel(QStringLiteral("Masukkan saldo awal untuk setiap jenis kas:"), this);
    hint->setObjectName(QStringLiteral("bukaKasHint"));
    hint->setStyleSheet(QStringLiteral("color:#757575;font-size:12px;"));
    column->addWidget(hint);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("bukaKasScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *fields = new QWidget(scroll);
    fields->setObjectName(QStringLiteral("bukaKasFields"));
    // Installed on the widget before load() runs, because load() asks this layout for its
    // parentWidget() to parent the new fields.
    m_fieldColumn = new QVBoxLayout(fields);
    m_fieldColumn->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(fields);
    column->addWidget(scroll, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Batal"), this);
    cancel->setObjectName(QStringLiteral("bukaKasBatal"));
    m_open = new QPushButton(QStringLiteral("Buka Kas"), this);
    m_open->setObjectName(QStringLiteral("bukaKasSubmit"));
    m_open->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:6px;"
                                         "padding:8px 18px;font-weight:bold;}QPushButton:disabled{background:#bdbdbd;}")
                              .arg(cash_ui::kOrange.name()));
    buttons->addWidget(cancel);
    buttons->addWidget(m_open);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_open, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { submit(); }));

    // Without the cash types nothing sensible can be stored.
    m_open->setEnabled(ScreenGuard::run(
        this, [this] { load(); }, QStringLiteral("Gagal memuat jenis kas: ")));
    auth_ui::setUpButtons(this);
}

void BukaKasDialog::load()
{
    const Rows rows = AppRegistry::current()->get<BaseTransaksiRepository>().getJenisKas(true);
    for (const QVariantMap &row : rows) {
        const QString nama = row.value(QStringLiteral("nama")).toString();
        // The suffix is the number of fields added so far, which is also the field's index: the
        // first is bukaKasSaldo_0, the third bukaKasSaldo_2.
        auto *field = new auth_ui::FormField(QStringLiteral("bukaKasSaldo_") + QString::number(m_fields.size()),
            QStringLiteral("Saldo Awal ") + nama, QStringLiteral("payments"), m_fieldColumn->parentWidget());
        // Set before attachAmountInput() connects its handlers, so the field simply starts at 0
        // and an untouched cash type opens with a balance of 0.
        field->edit()->setText(QStringLiteral("0"));
        field->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
        field->setCheck(auth_ui::notEmpty(QStringLiteral("Wajib diisi")));
        cash_ui::attachAmountInput(field->edit());
        m_fieldColumn->addWidget(field);
        m_fields << field;
        m_jenisKas << nama;
    }
    // Has to follow the last field: it takes up the spare height, so a short list stays at the top
    // instead of spreading out.
    m_fieldColumn->addStretch(1);
}

void BukaKasDialog::submit()
{
    QList<auth_ui::FormField *> all = m_fields;
    bool valid = true;
    // validate() stands to the left of && so that it runs for each field even after one has
    // failed. The other way round, the short circuit would skip the fields after the first bad
    // one.
    for (auth_ui::FormField *f : all)
        valid = f->validate() && valid;
    if (!valid)
        return;
    const std::optional<User> &user = AuthService::currentUser();
    if (!user) {
        SnackBar::show(this, QStringLiteral("Error: User tidak teridentifikasi"));
        return;
    }
    // Blocks a second press while the shift is being stored. The guard's destructor enables the
    // button again on both ways out below, the return in the catch and the normal end. It may
    // still touch the button after accept(), since WA_DeleteOnClose deletes the dialog later, from
    // the event loop.
    m_open->setEnabled(false);
    struct Reenable {
        QPushButton *button;
        ~Reenable() { button->setEnabled(true); }
    } reenable { m_open };
    try {
        BaseKasSesiRepository &shifts = AppRegistry::current()->get<BaseKasSesiRepository>();
        KasSesi session;
        session.userId = user->id;
        session.waktuBuka = IsoDate::now();
        // Copied rather than read from the clock again, so the opening and creation times are
        // identical.
        session.createdAt = session.waktuBuka;
        session.status = QStringLiteral("OPEN");
        QList<KasSesiPembayaran> figures;
        for (int i = 0; i < m_fields.size(); ++i) {
            KasSesiPembayaran p;
            p.jenisKas = m_jenisKas.at(i);
            // The index ties the name from m_jenisKas to the field it was created with. Text that
            // gives no number counts as 0 and does not stop the shift from opening.
            p.saldoAwal = TypedNumber::rupiah(m_fields.at(i)->text()).valueOr(0);
            figures << p;
        }
        shifts.openSession(session, figures);
    } catch (const std::exception &e) {
        SnackBar::show(this, QStringLiteral("Gagal membuka sesi: ") + errorText(e));
        return;
    }
    // Kept outside the try: accept() runs the handlers of finished, and an exception from one of
    // them must not be reported as a failed opening when the shift is already stored.
    accept();
}
