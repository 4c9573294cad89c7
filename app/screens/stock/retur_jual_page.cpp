/*
 * Builds the sales return screen and carries one return from the invoice lookup to the stored
 * refund. The controller holds the sale, the quantities, the serials and the chosen cash type; the
 * widgets just mirror it, so a handler changes the controller and then calls refresh(). Access is
 * checked first, then cariFaktur() brings a sale in, the steppers and the serial dialog set what
 * comes back, prosesRetur() asks for confirmation and simpan() stores it. Table rows double as
 * line indexes into the controller, so the row order must stay that of detailItems().
 */
#include "retur_jual_page.h"

#include "database/db_error.h"
#include "database/row_values.h"
#include "database/write_key.h"
#include "formats/rupiah.h"
#include "lan/lan_protocol.h"
#include "print/print_values.h"
#include "repositories/base/base_retur_repository.h"
#include "screens/cash/cash_ui.h"
#include "screens/shell/shell_dialog.h"
#include "services/app_registry.h"
#include "widgets/auth_ui.h"
#include "widgets/awesome_helper.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/page_back.h"
#include "widgets/screen_guard.h"
#include "widgets/snack_bar.h"

#include <QComboBox>
#include <QDebug>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// A walk-in sale's stored "guest" reads as such on an Indonesian screen.
QString walkInOrName(const QString &stored)
{
    // A stored name of blanks alone also ends as "Umum", because the test trims first; a real name
    // is shown untrimmed.
    const QString shown = PrintValues::customerShown(stored);
    return shown.trimmed().isEmpty() ? QStringLiteral("Umum") : shown;
}

QString real1(double v)
{
    return Rupiah::quantity(v);
}

} // namespace

// The repository is fetched from the current registry while the members are initialised, so the
// registry must be in place before the page is made. The body builds the widgets, then connects
// them, and leaves the access check to the event loop.
ReturJualPage::ReturJualPage(QWidget *parent)
    : QWidget(parent)
    , m_controller(AppRegistry::current()->get<BaseReturRepository>())
{
    setObjectName(QStringLiteral("returJualPage"));
    auth_ui::fillBackground(this, LiveTheme::background());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(cash_ui::pageBar(
        QStringLiteral("Retur Penjualan (Strict)"), QStringLiteral("returJualBack"), this, LiveTheme::primary()));
    auto *content = new QWidget(this);
    auto *cl = new QVBoxLayout(content);
    cl->setContentsMargins(12, 12, 12, 12);
    cl->addWidget(new QLabel(QStringLiteral("Nomor Faktur Penjualan"), content));
    auto *top = new QHBoxLayout;
    m_faktur = new QLineEdit(content);
    m_faktur->setObjectName(QStringLiteral("returJualFaktur"));
    m_faktur->setPlaceholderText(QStringLiteral("Contoh: 12345/ruja/0001"));
    m_faktur->addAction(Icons::icon(QStringLiteral("receipt"), QColor(0x75, 0x75, 0x75)), QLineEdit::LeadingPosition);
    top->addWidget(m_faktur, 1);
    m_cari = new QPushButton(QStringLiteral("CARI"), content);
    m_cari->setObjectName(QStringLiteral("returJualCari"));
    top->addWidget(m_cari);
    cl->addLayout(top);

    // refresh() picks the stack's page by number: 0 is the hint shown while no sale is loaded, 1
    // the sale itself. The two addWidget calls on m_body must keep this order.
    m_body = new QStackedWidget(content);
    auto *empty = new QLabel(QStringLiteral("Silakan cari faktur penjualan terlebih dahulu."), m_body);
    empty->setObjectName(QStringLiteral("returJualKosong"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setStyleSheet(QStringLiteral("color:#757575;"));
    m_body->addWidget(empty);
    auto *sale = new QWidget(m_body);
    auto *sl = new QVBoxLayout(sale);
    sl->setContentsMargins(0, 8, 0, 0);
    auto *band = new QHBoxLayout;
    m_band = new QLabel(sale);
    m_band->setObjectName(QStringLiteral("returJualInfo"));
    m_total = new QLabel(sale);
    m_total->setObjectName(QStringLiteral("returJualTotalFaktur"));
    QFont bf = m_total->font();
    bf.setBold(true);
    m_total->setFont(bf);
    band->addWidget(m_band, 1);
    band->addWidget(m_total);
    sl->addLayout(band);
    // Five columns in a fixed order: refresh() appends its five items by position, and its resize
    // loop runs over columns 1 to 4. A new column has to be added in all three places.
    m_model = new QStandardItemModel(0, 5, sale);
    m_model->setHorizontalHeaderLabels({ QStringLiteral("Produk"), QStringLiteral("Terjual"),
        QStringLiteral("Sudah diretur"), QStringLiteral("Retur"), QStringLiteral("Max") });
    m_table = new QTableView(sale);
    m_table->setObjectName(QStringLiteral("returJualItems"));
    m_table->setModel(m_model);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    // Long names are not wrapped, so a row grows taller just through the line break that refresh()
    // puts before the serials.
    m_table->setWordWrap(false);
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    sl->addWidget(m_table, 1);
    auto *steps = new QHBoxLayout;
    m_minus = new QPushButton(QStringLiteral("−"), sale);
    m_minus->setObjectName(QStringLiteral("returJualMinus"));
    m_plus = new QPushButton(QStringLiteral("+"), sale);
    m_plus->setObjectName(QStringLiteral("returJualPlus"));
    steps->addWidget(new QLabel(QStringLiteral("Jumlah retur:"), sale));
    steps->addWidget(m_minus);
    steps->addWidget(m_plus);
    steps->addStretch(1);
    sl->addLayout(steps);
    auto *proses = new QPushButton(QStringLiteral("PROSES RETUR"), sale);
    proses->setObjectName(QStringLiteral("returJualProses"));
    proses->setMinimumHeight(44);
    proses->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border-radius:8px;font-weight:bold;}")
                              .arg(LiveTheme::primary().name()));
    sl->addWidget(proses);
    m_body->addWidget(sale);
    cl->addWidget(m_body, 1);
    column->addWidget(content, 1);

    connect(m_cari, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { cariFaktur(); }));
    // Enter (or a receipt's code scanned) looks the invoice up.
    connect(m_faktur, &QLineEdit::returnPressed, this, ScreenGuard::slot(this, [this] { cariFaktur(); }));
    // With no row chosen currentLine() gives -1, which must not reach the controller as an index.
    // refresh() then redraws the quantity and sets the buttons again.
    connect(m_minus, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] {
        if (const int line = currentLine(); line >= 0) {
            m_controller.minus(line);
            refresh();
        }
    }));
    connect(m_plus, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] {
        if (const int line = currentLine(); line >= 0) {
            // A non-empty answer from plus() is the list of serials to choose from, so the
            // quantity of such a line is settled in the dialog. An empty answer means there is
            // nothing to ask.
            const QStringList offered = m_controller.plus(line);
            if (!offered.isEmpty())
                showImeiDialog(line, offered);
            // The dialog is opened without waiting for it, so this runs while it is still on
            // screen. Its Simpan button therefore calls refresh() once more.
            refresh();
        }
    }));
    // The selection model comes into being with setModel(), so this connection has to follow it;
    // giving the table another model later would replace the selection model and silence the
    // signal.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { updateSteppers(); });
    connect(proses, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { prosesRetur(); }));
    // Put off until control is back in the event loop: a refusal turns the page back, which must
    // not happen while its constructor is still running.
    QTimer::singleShot(0, this, ScreenGuard::slot(this, [this] { checkAccess(); }));
}

// The cash types are loaded after the right has been confirmed, so a refused user causes no read.
// They are needed later, when prosesRetur() fills its combo box.
void ReturJualPage::checkAccess()
{
    if (!ReturJualController::mayCreate()) {
        const QString refusal = QStringLiteral("Anda tidak memiliki akses ke fitur ini.");
        SnackBar::show(this, refusal);
        PageBack::turnBack(this, refusal);
        return;
    }
    m_controller.loadKasList();
}

void ReturJualPage::cariFaktur()
{
    // Locked during the lookup and released after the try block. The catch keeps a std::exception
    // from leaving the method, so the button does not stay locked after one.
    m_cari->setEnabled(false);
    QString message;
    try {
        message = m_controller.cariFaktur(m_faktur->text());
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Error cari faktur: ") + errorText(e);
    }
    m_cari->setEnabled(true);
    // An empty message means the controller has nothing to report, and a notice left from an
    // earlier search is taken down.
    if (!message.isEmpty())
        SnackBar::show(this, message);
    else if (SnackBar *old = SnackBar::current(this))
        old->hide(); // an earlier "not found" no longer holds
    // Runs whatever the lookup gave, so the page shows the sale the controller holds now, or the
    // hint when it holds none.
    refresh();
}

int ReturJualPage::currentLine() const
{
    // Rows follow the sale's lines one for one.
    const QModelIndex i = m_table->currentIndex();
    // The row number goes to the controller as a line index. Letting the table sort its rows would
    // break that match and change the quantity of another line.
    return i.isValid() ? i.row() : -1;
}

// Rebuilds the whole view from the controller instead of patching cells, so it can be called after
// any change. The chosen row is put back at the end, which lets + or − be pressed repeatedly on
// one line.
void ReturJualPage::refresh()
{
    const auto &sale = m_controller.penjualan();
    m_body->setCurrentIndex(sale ? 1 : 0);
    if (!sale)
        return;
    // The date is cut to its first ten characters, so a value such as "2024-05-01 10:30:00" shows
    // as "2024-05-01".
    m_band->setText(QStringLiteral("Faktur: ") + sale->value(QStringLiteral("no_faktur")).toString()
        + QStringLiteral("\nPelanggan: ") + walkInOrName(sale->value(QStringLiteral("nama")).toString())
        + QStringLiteral("\nTanggal: ") + sale->value(QStringLiteral("tanggal")).toString().left(10));
    m_total->setText(
        QStringLiteral("Total: ") + Rupiah::format(rowval::textform::real(sale->value(QStringLiteral("total")))));
    // Has to be read before the rows are removed, since emptying the model drops the current index
    // too. An invalid index gives row -1, which the check further down takes as nothing to
    // restore.
    const int keep = m_table->currentIndex().row();
    m_model->setRowCount(0);
    const Rows &lines = m_controller.detailItems();
    for (int index = 0; index < lines.size(); ++index) {
        const Row &line = lines.at(index);
        const double jumlah = rowval::textform::real(line.value(QStringLiteral("jumlah")));
        const double sudah = rowval::textform::real(line.value(QStringLiteral("qty_retur")));
        QString nama = line.value(QStringLiteral("nama_produk")).toString();
        const double diskon = rowval::textform::real(line.value(QStringLiteral("diskon")));
        // A discount of zero adds nothing to the name; one above zero is appended as a percentage.
        if (diskon > 0)
            nama += QStringLiteral("  (Diskon: ") + Rupiah::quantity(diskon) + QStringLiteral("%)");
        // Serials picked for this line go on a second line under the product name;
        // resizeRowsToContents() below makes room for them.
        const QStringList sn = m_controller.selectedImeis(index);
        if (!sn.isEmpty())
            nama += QStringLiteral("\nSN: ") + sn.join(QStringLiteral(", "));
        auto *name = new QStandardItem(nama);
        // The cell stays empty while nothing has been returned before; with 2 returned earlier it
        // reads "Sudah diretur: 2".
        auto *sudahItem = new QStandardItem(
            sudah > 0 ? QStringLiteral("Sudah diretur: ") + QString::number(std::llround(sudah)) : QString());
        sudahItem->setForeground(QColor(0xef, 0x6c, 0x00));
        m_model->appendRow({ name,
            new QStandardItem(real1(jumlah) + QStringLiteral(" x ")
                + Rupiah::format(rowval::textform::real(line.value(QStringLiteral("harga"))))),
            sudahItem, new QStandardItem(QString::number(std::llround(m_controller.returQty(index)))),
            new QStandardItem(QStringLiteral("Max: ") + real1(m_controller.returnable(index))) });
    }
    // Column 0 is left out because it stretches over the width the others leave.
    for (int c = 1; c < 5; ++c)
        m_table->resizeColumnToContents(c);
    m_table->resizeRowsToContents();
    // The row is restored by position, not by product, and just when the new list is long enough:
    // row 4 of an earlier sale is dropped if the present one has three lines.
    if (keep >= 0 && keep < m_model->rowCount())
        m_table->setCurrentIndex(m_model->index(keep, 0));
    // Called outright because the selection signal cannot be relied on here: with no row restored,
    // or the same row chosen again, the quantities may still have changed.
    updateSteppers();
}

// Keeps the quantity between 0 and returnable(), which is the ceiling for this return and not what
// is left after the present choice. With a ceiling of 3: at 0 just + is on, at 1 or 2 both are, at
// 3 just −. With no row chosen both are off.
void ReturJualPage::updateSteppers()
{
    const int line = currentLine();
    m_minus->setEnabled(line >= 0 && m_controller.returQty(line) > 0);
    m_plus->setEnabled(line >= 0 && m_controller.returnable(line) > m_controller.returQty(line));
}

// Lets the user tick which serials of one line come back. Ticks gather in a list of the dialog's
// own and reach the controller on Simpan; Batal drops them without a call to setImeis().
void ReturJualPage::showImeiDialog(int line, const QStringList &offered)
{
    auto *dialog = new QDialog(this);
    // The dialog outlives this method, as open() returns at once, so it lives on the heap and is
    // deleted when closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("returImeiDialog"));
    dialog->setWindowTitle(QStringLiteral("Pilih SN / IMEI Retur"));
    auto *l = new QVBoxLayout(dialog);
    auto *count = new QLabel(dialog);
    count->setObjectName(QStringLiteral("returImeiCount"));
    l->addWidget(count);
    auto *list = new QListWidget(dialog);
    list->setObjectName(QStringLiteral("returImeiList"));
    const QStringList chosen = m_controller.selectedImeis(line);
    for (const QString &s : offered) {
        // The ticks are set before itemChanged is connected, so filling the list does not disturb
        // the order of the serials chosen earlier.
        auto *item = new QListWidgetItem(s, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(chosen.contains(s) ? Qt::Checked : Qt::Unchecked);
    }
    l->addWidget(list, 1);
    // Chosen in the order ticked.
    auto order = std::make_shared<QStringList>(chosen);
    // With 5 serials offered and 2 ticked this reads "Terpilih: 2 (Max: 5)".
    auto update = [count, order, n = offered.size()] {
        count->setText(QStringLiteral("Terpilih: %1 (Max: %2)").arg(order->size()).arg(n));
    };
    update();
    connect(list, &QListWidget::itemChanged, dialog, [order, update](QListWidgetItem *item) {
        // Removed first and appended again if ticked, so a serial stands in the list once at most.
        // With A and B ticked, unticking A and ticking it again gives B, A.
        order->removeAll(item->text());
        if (item->checkState() == Qt::Checked)
            order->append(item->text());
        update();
    });
    auto *buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QStringLiteral("Batal"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("returImeiBatal"));
    buttons->addButton(QStringLiteral("Simpan"), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("returImeiSimpan"));
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, this, ScreenGuard::slot(this, [this, dialog, order, line] {
        // The line index is still good here: the dialog is window-modal, so the page beneath
        // cannot load another sale in the meantime.
        m_controller.setImeis(line, *order);
        dialog->accept();
        refresh();
    }));
    l->addWidget(buttons);
    dialog->resize(360, 420);
    dialog->open();
}

// Checks that a return may be made, then shows the amount and where it goes. Nothing is stored
// here; that is left to simpan(), reached through the dialog's confirm button.
void ReturJualPage::prosesRetur()
{
    // An empty text means no refusal. Asked before anything else, so a refused user does not first
    // go through the confirmation.
    if (const QString refusal = lan::clientRefusal(QStringLiteral("Retur penjualan")); !refusal.isEmpty()) {
        AwesomeHelper::error(this, refusal);
        return;
    }
    double total = 0;
    // The call gives the chosen lines and fills total with the refund shown below. An empty list
    // ends the matter before a dialog is built.
    const Rows items = m_controller.items(&total);
    if (items.isEmpty()) {
        SnackBar::show(this, QStringLiteral("Belum ada barang yang dipilih untuk diretur"));
        return;
    }
    auto *dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("returKonfirmasi"));
    const QString title = QStringLiteral("Konfirmasi Retur Jual");
    dialog->setWindowTitle(title);
    auto *l = new QVBoxLayout(dialog);
    // The title is said inside as well, and the dialog is wide enough for a
    // window frame to show it whole beside its buttons.
    auto *heading = new QLabel(title, dialog);
    heading->setObjectName(QStringLiteral("returKonfirmasiTitle"));
    QFont hf = heading->font();
    hf.setBold(true);
    hf.setPointSizeF(hf.pointSizeF() * 1.2);
    heading->setFont(hf);
    l->addWidget(heading);
    // At least 360 pixels, or the title's width in the heading font plus 160. A title of 250
    // pixels gives 410; one of 180 gives 340, so 360 holds.
    dialog->setMinimumWidth(std::max(360, QFontMetrics(hf).horizontalAdvance(title) + 160));
    l->addWidget(new QLabel(QStringLiteral("Total Pengembalian Dana:"), dialog));
    auto *amount = new QLabel(Rupiah::format(total), dialog);
    amount->setObjectName(QStringLiteral("returKonfirmasiTotal"));
    QFont af = amount->font();
    af.setBold(true);
    af.setPointSizeF(af.pointSizeF() * 1.6);
    amount->setFont(af);
    l->addWidget(amount);
    auto *line = new QFrame(dialog);
    line->setFrameShape(QFrame::HLine);
    l->addWidget(line);
    l->addWidget(new QLabel(
        QStringLiteral("Item yang diretur: ") + QString::number(items.size()) + QStringLiteral(" jenis"), dialog));
    // Where the money goes, as the store will settle it: a cash type is
    // chosen only for cash that is handed over.
    const RefundSplit plan = m_controller.rencana();
    // Gathers one sentence for each part of the plan that applies. A refund paid wholly in cash
    // leaves the list empty, and the label is then not made at all.
    QStringList goes;
    if (plan.debt > 0)
        goes << QStringLiteral("Hutang faktur berkurang ") + Rupiah::format(plan.debt);
    if (plan.savings > 0)
        goes << QStringLiteral("Kembali ke tabungan pelanggan ") + Rupiah::format(plan.savings);
    // The plan may spread the cash over several entries; the dialog shows their sum. Entries of
    // 50,000 and 20,000 give 70,000.
    double cash = 0;
    for (const auto &c : plan.cash)
        cash += c.second;
    if (!(cash > 0))
        goes << QStringLiteral("Tidak ada uang yang diserahkan ke pelanggan");
    if (!goes.isEmpty()) {
        auto *where = new QLabel(goes.join(u'\n'), dialog);
        where->setObjectName(QStringLiteral("returKonfirmasiTujuan"));
        l->addWidget(where);
    }
    auto *kasLabel = new QLabel(QStringLiteral("<b>Pilih Kas untuk Refund:</b> ") + Rupiah::format(cash), dialog);
    kasLabel->setObjectName(QStringLiteral("returKasLabel"));
    l->addWidget(kasLabel);
    auto *kas = new QComboBox(dialog);
    kas->setObjectName(QStringLiteral("returKas"));
    for (const Row &k : m_controller.kasList())
        kas->addItem(k.value(QStringLiteral("nama")).toString());
    kas->setCurrentText(m_controller.selectedKas());
    // textActivated answers to the user's own choice and not to setCurrentText() above. The choice
    // goes to the controller at once, so it is kept there even if the dialog is then cancelled.
    connect(kas, &QComboBox::textActivated, this, [this](const QString &t) { m_controller.setSelectedKas(t); });
    l->addWidget(kas);
    // With no cash to hand over there is no cash type to choose, so both label and box are hidden.
    kasLabel->setVisible(cash > 0);
    kas->setVisible(cash > 0);
    l->addWidget(new QLabel(QStringLiteral("⚠️ Stok akan bertambah otomatis (IN)."), dialog));
    auto *buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QStringLiteral("Batal"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("returKonfirmasiBatal"));
    auto *ok = buttons->addButton(QStringLiteral("Proses Retur"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("returKonfirmasiProses"));
    ok->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;padding:6px 12px;border-radius:6px;}")
                          .arg(LiveTheme::primary().name()));
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, this, ScreenGuard::slot(this, [this, dialog] {
        // The confirmation closes before the store is tried, so a failed attempt is repeated from
        // PROSES RETUR, with the items and the plan worked out anew.
        dialog->accept();
        simpan();
    }));
    l->addWidget(buttons);
    dialog->open();
}

// Stores the return and reports it. A fresh store and one found already stored end alike, with the
// sale redrawn and a closing dialog; any other std::exception shows its text and leaves the page
// open for another try.
void ReturJualPage::simpan()
{
    QString told;
    try {
        // The time of the return is taken at this moment, not when the confirmation was opened.
        told = ReturJualController::refundText(m_controller.proses(QDateTime::currentDateTime()));
    } catch (const AlreadyStored &e) {
        // An earlier press stored it; its answer was lost on the way back.
        told = e.message();
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Error proses retur: ") + errorText(e);
        SnackBar::show(this, QStringLiteral("Gagal memproses retur: ") + errorText(e));
        return;
    }
    // The sale as stored now: what came back shows as returned.
    refresh();
    auto *done = new ShellDialog(QStringLiteral("Berhasil"), told, this);
    done->setObjectName(QStringLiteral("returBerhasil"));
    // Turns null if the page is destroyed before OK is pressed, so the handler does not leave
    // through a dead pointer.
    QPointer<ReturJualPage> self(this);
    done->addButton(QStringLiteral("OK"), QStringLiteral("returBerhasilOk"), [self] {
        if (self)
            PageBack::leave(self);
    });
    done->showOpen();
}
