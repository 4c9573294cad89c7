/*
 * Lets the user fill a purchase-return cart, correct its quantities and refunds, choose a cash
 * account and store the return. The cart lives in m_controller and the table is a redrawn copy: a
 * change goes to the controller first, then refresh() rebuilds the rows, the visible body and the
 * total. Adding goes from tambahProduk() to pickProduct(), with a detour through showImeiDialog()
 * for products tracked by serial number. Storing goes from prosesRetur(), which checks and
 * confirms, to simpan(). Table row numbers are used as cart indexes, so the two must stay in the
 * same order.
 */
#include "retur_beli_page.h"

#include "database/db_error.h"
#include "database/row_values.h"
#include "formats/rupiah.h"
#include "lan/lan_protocol.h"
#include "repositories/base/base_retur_repository.h"
#include "screens/cash/cash_ui.h"
#include "screens/products/scanner_page.h"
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
#include <memory>

// Builds the widgets, connects them, then draws the empty cart. AppRegistry::current() must
// already offer a BaseReturRepository, because the controller takes it in the initializer list.
ReturBeliPage::ReturBeliPage(QWidget *parent)
    : QWidget(parent)
    , m_controller(AppRegistry::current()->get<BaseReturRepository>())
{
    setObjectName(QStringLiteral("returBeliPage"));
    auth_ui::fillBackground(this, LiveTheme::background());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(cash_ui::pageBar(
        QStringLiteral("Retur Pembelian (Flexible)"), QStringLiteral("returBeliBack"), this, LiveTheme::primary()));
    auto *content = new QWidget(this);
    auto *cl = new QVBoxLayout(content);
    cl->setContentsMargins(12, 12, 12, 12);
    auto *info = new QLabel(QStringLiteral("Mode Bebas: Cari barang -> Masukkan Qty & Nominal Refund."), content);
    info->setStyleSheet(QStringLiteral("background:#fff3e0;padding:8px;border-radius:6px;"));
    cl->addWidget(info);
    cl->addWidget(new QLabel(QStringLiteral("Keterangan / Alasan Retur"), content));
    m_keterangan = new QLineEdit(content);
    m_keterangan->setObjectName(QStringLiteral("returBeliKeterangan"));
    cl->addWidget(m_keterangan);

    // Page 0 is the empty message and page 1 the cart table. refresh() selects them by number, so
    // the order of the addWidget() calls matters.
    m_body = new QStackedWidget(content);
    auto *empty = new QWidget(m_body);
    auto *el = new QVBoxLayout(empty);
    el->addStretch();
    auto *icon = new QLabel(empty);
    icon->setPixmap(Icons::pixmap(QStringLiteral("remove_shopping_cart"), QColor(0xbd, 0xbd, 0xbd), 72));
    icon->setAlignment(Qt::AlignCenter);
    el->addWidget(icon);
    auto *kosong = new QLabel(QStringLiteral("Belum ada barang retur"), empty);
    kosong->setAlignment(Qt::AlignCenter);
    kosong->setStyleSheet(QStringLiteral("color:#757575;"));
    el->addWidget(kosong);
    auto *tambah = new QPushButton(QStringLiteral("TAMBAH BARANG"), empty);
    tambah->setObjectName(QStringLiteral("returBeliTambah"));
    el->addWidget(tambah, 0, Qt::AlignCenter);
    el->addStretch();
    m_body->addWidget(empty);
    auto *cartPage = new QWidget(m_body);
    auto *cpl = new QVBoxLayout(cartPage);
    cpl->setContentsMargins(0, 0, 0, 0);
    m_model = new QStandardItemModel(0, 5, cartPage);
    // The column order is shared: refresh() appends cells in this order, and the itemChanged
    // handler knows Qty as column 1 and Refund as column 2. Moving a column means changing these
    // places together.
    m_model->setHorizontalHeaderLabels({ QStringLiteral("Produk"), QStringLiteral("Qty"), QStringLiteral("Refund @"),
        QStringLiteral("Stok Saat Ini"), QStringLiteral("Subtotal") });
    m_table = new QTableView(cartPage);
    m_table->setObjectName(QStringLiteral("returBeliCart"));
    m_table->setModel(m_model);
    m_table->setWordWrap(false);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    // The product name takes the spare width; refresh() fits the other four columns to their
    // contents.
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    cpl->addWidget(m_table, 1);
    m_hapus = new QPushButton(QStringLiteral("Hapus Baris"), cartPage);
    m_hapus->setObjectName(QStringLiteral("returBeliHapus"));
    m_hapus->setStyleSheet(QStringLiteral("color:#c62828;"));
    cpl->addWidget(m_hapus, 0, Qt::AlignLeft);
    m_body->addWidget(cartPage);
    cl->addWidget(m_body, 1);

    auto *bottom = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->addWidget(new QLabel(QStringLiteral("Total Refund:"), content));
    m_total = new QLabel(content);
    m_total->setObjectName(QStringLiteral("returBeliTotal"));
    QFont tf = m_total->font();
    tf.setBold(true);
    // Scales from the inherited size, so 10 pt becomes 14 pt and the total follows the application
    // font.
    tf.setPointSizeF(tf.pointSizeF() * 1.4);
    m_total->setFont(tf);
    texts->addWidget(m_total);
    bottom->addLayout(texts, 1);
    m_tambahLagi = new QPushButton(QStringLiteral("+ Barang"), content);
    m_tambahLagi->setObjectName(QStringLiteral("returBeliTambahLagi"));
    bottom->addWidget(m_tambahLagi);
    auto *proses = new QPushButton(QStringLiteral("PROSES"), content);
    proses->setObjectName(QStringLiteral("returBeliProses"));
    proses->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border-radius:8px;padding:8px 20px;"
                                         "font-weight:bold;}")
                              .arg(LiveTheme::primary().name()));
    bottom->addWidget(proses);
    cl->addLayout(bottom);
    column->addWidget(content, 1);

    connect(tambah, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { tambahProduk(); }));
    connect(m_tambahLagi, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { tambahProduk(); }));
    connect(m_hapus, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] {
        // The view's row serves directly as the cart index, since refresh() adds one row for each
        // cart line in order. With no current row the index is invalid and nothing is removed.
        const QModelIndex i = m_table->currentIndex();
        if (i.isValid()) {
            m_controller.removeAt(i.row());
            refresh();
        }
    }));
    connect(m_model, &QStandardItemModel::itemChanged, this, ScreenGuard::slot(this, [this](QStandardItem *item) {
        // Changes made while refresh() fills the model are not user input and must not be written
        // back to the cart.
        if (m_filling)
            return;
        // A refused text keeps the line as it was; the redraw puts its figure back.
        TypedNumber::Reading read { 0.0, {} };
        // Name, stock and subtotal cells are not editable, so typing arrives from column 1 or 2.
        // The raw text goes to the controller, which decides whether it is a usable figure.
        if (item->column() == 1)
            read = m_controller.setQtyText(item->row(), item->text());
        else if (item->column() == 2)
            read = m_controller.setRefundText(item->row(), item->text());
        if (SnackBar *old = SnackBar::current(this))
            old->hide(); // a refusal of the earlier figures no longer holds
        if (!read.ok())
            AwesomeHelper::warning(this, read.error);
        // The redraw waits for the event loop because refresh() deletes the model's items,
        // including the one whose change is being reported right now. With this as context, the
        // call is dropped if the page is destroyed first.
        QTimer::singleShot(0, this, [this] { refresh(); });
    }));
    connect(proses, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { prosesRetur(); }));
    refresh();
    // Runs once the event loop is reached, after the constructor has returned, so a refusal does
    // not turn back from a page still being built.
    QTimer::singleShot(0, this, ScreenGuard::slot(this, [this] { checkAccess(); }));
}

// Without the right to create returns, shows the refusal and leaves the page with the same text.
// The cash accounts are loaded after the check passes, ready for the combo box in prosesRetur().
void ReturBeliPage::checkAccess()
{
    if (!ReturBeliController::mayCreate()) {
        const QString refusal = QStringLiteral("Anda tidak memiliki akses ke fitur ini.");
        SnackBar::show(this, refusal);
        PageBack::turnBack(this, refusal);
        return;
    }
    m_controller.loadKasList();
}

// Redraws the page from the controller's cart: body, rows, column widths and total. Call it after
// each cart change, since nothing here watches the cart. Rebuilding drops the current row, so the
// table has no selection afterwards.
void ReturBeliPage::refresh()
{
    const Rows &cart = m_controller.cart();
    m_body->setCurrentIndex(cart.isEmpty() ? 0 : 1);
    // The empty page has its own add button, so this one appears once there is at least one line.
    m_tambahLagi->setVisible(!cart.isEmpty());
    // Must enclose the whole rebuild, so that the itemChanged handler does not take these changes
    // for typing.
    m_filling = true;
    m_model->setRowCount(0);
    for (const Row &line : cart) {
        const double qty = rowval::numberOr(line.value(QStringLiteral("qty")));
        const double price = rowval::numberOr(line.value(QStringLiteral("refund_price")));
        QString nama = line.value(QStringLiteral("nama")).toString();
        const QStringList sn = line.value(QStringLiteral("imei_list")).toStringList();
        // Serial numbers are added to the displayed name alone: a line named Phone with serials 11
        // and 22 shows "Phone  (IMEI: 11, 22)", while the cart keeps the plain name.
        if (!sn.isEmpty())
            nama += QStringLiteral("  (IMEI: ") + sn.join(QStringLiteral(", ")) + u')';
        auto *name = new QStandardItem(nama);
        name->setEditable(false);
        auto *stock
            = new QStandardItem(TypedNumber::quantityText(rowval::numberOr(line.value(QStringLiteral("max_stock")))));
        stock->setEditable(false);
        stock->setForeground(QColor(0x75, 0x75, 0x75));
        // Derived on each redraw and therefore read-only: quantity 3 at a refund of 5000 gives
        // 15000.
        auto *sub = new QStandardItem(Rupiah::format(qty * price));
        sub->setEditable(false);
        m_model->appendRow({ name, new QStandardItem(TypedNumber::quantityText(qty)),
            new QStandardItem(Rupiah::format(price)), stock, sub });
    }
    m_filling = false;
    // Columns 1 to 4 are measured after the rows are in place; column 0 stretches instead.
    for (int c = 1; c < 5; ++c)
        m_table->resizeColumnToContents(c);
    m_total->setText(Rupiah::format(m_controller.totalRefund()));
}

// Opens a search sheet and returns at once; the choice arrives later through the list's click
// handler. The sheet deletes itself on close, so the connections use it as their context and end
// with it.
void ReturBeliPage::tambahProduk()
{
    auto *sheet = new QDialog(this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setObjectName(QStringLiteral("returBeliCariSheet"));
    sheet->setWindowTitle(QStringLiteral("Cari Produk (Nama/Barcode)"));
    auto *l = new QVBoxLayout(sheet);
    auto *row = new QHBoxLayout;
    auto *field = new QLineEdit(sheet);
    field->setObjectName(QStringLiteral("returBeliCari"));
    field->setPlaceholderText(QStringLiteral("Cari Produk (Nama/Barcode)"));
    field->setClearButtonEnabled(true);
    row->addWidget(field, 1);
    auto *go = new QPushButton(Icons::icon(QStringLiteral("search"), LiveTheme::primary()), QString(), sheet);
    go->setObjectName(QStringLiteral("returBeliCariGo"));
    row->addWidget(go);
    auto *scan
        = new QPushButton(Icons::icon(QStringLiteral("qr_code_scanner"), LiveTheme::primary()), QString(), sheet);
    scan->setObjectName(QStringLiteral("returBeliScan"));
    scan->setToolTip(QStringLiteral("Scan Barcode"));
    row->addWidget(scan);
    l->addLayout(row);
    auto *list = new QListWidget(sheet);
    list->setObjectName(QStringLiteral("returBeliHasil"));
    l->addWidget(list, 1);
    // Shared by the search and click lambdas, which outlive this function. Entry n of the rows
    // belongs to item n of the list.
    auto results = std::make_shared<Rows>();
    // Replaces the rows and the list items together, which keeps their positions matched. The text
    // is read when the search runs, so the button, the Enter key and the scanner share this one
    // path.
    auto search = [this, field, list, results] {
        *results = AppRegistry::current()->get<BaseReturRepository>().cariProdukForReturBeli(field->text());
        list->clear();
        for (const Row &p : *results) {
            // Passing the list as parent inserts the item and gives the list ownership, so the
            // pointer needs no further use.
            auto *item = new QListWidgetItem(Icons::icon(QStringLiteral("add_circle"), QColor(0x43, 0xa0, 0x47)),
                p.value(QStringLiteral("nama")).toString() + QStringLiteral("\nStok: ")
                    + Rupiah::quantity(rowval::textform::real(p.value(QStringLiteral("current_stock"))))
                    + QStringLiteral(" | Modal: ")
                    + Rupiah::format(rowval::textform::real(p.value(QStringLiteral("harga_modal")))),
                list);
            Q_UNUSED(item);
        }
    };
    connect(go, &QPushButton::clicked, sheet, ScreenGuard::slot(this, search));
    // The scanner is a page of its own: the sheet steps aside while it is
    // shown and comes back with the code in its search.
    connect(scan, &QPushButton::clicked, sheet, ScreenGuard::slot(this, [this, sheet, field, search] {
        // The sheet may be gone by the time the scanner answers. The guard turns null then, and
        // the callback returns before touching field or the list, which are the sheet's children.
        QPointer<QDialog> guard(sheet);
        // Hiding does not close, so WA_DeleteOnClose does not fire and the typed text and results
        // survive the scan.
        sheet->hide();
        ScannerPage::open(this, [guard, field, search](const std::optional<QString> &code) {
            if (!guard)
                return;
            // Reopens the sheet even when the scan gave no code or an empty one; in that case the
            // earlier search stays as it was.
            guard->open();
            if (code && !code->isEmpty()) {
                field->setText(*code);
                search();
            }
        });
    }));
    connect(field, &QLineEdit::returnPressed, sheet, ScreenGuard::slot(this, search));
    // Emptying the field clears the list without a query. The old rows remain in results, but with
    // no items left there is nothing to click.
    connect(field, &QLineEdit::textChanged, sheet, [list, field] {
        if (field->text().isEmpty())
            list->clear();
    });
    connect(list, &QListWidget::itemClicked, sheet, ScreenGuard::slot(this, [this, sheet, list, results] {
        // The range check covers a missing current item, reported as -1, and a row beyond the
        // results.
        const int r = list->currentRow();
        if (r < 0 || r >= results->size())
            return;
        // A copy, so the choice no longer depends on the sheet or its results once the sheet is
        // closed.
        const Row picked = results->at(r);
        // Closed first, so that a serial number dialog or a message from pickProduct() does not
        // appear behind the sheet.
        sheet->close();
        pickProduct(picked);
    }));
    sheet->resize(480, 520);
    sheet->open();
}

// Puts the chosen product in the cart. A product whose use_serial_number is 1 needs particular
// units, so it goes through showImeiDialog(), or stops with a message when no serials are
// available. Any other product is added with quantity 1 and no serials, and its quantity can then
// be edited in the table.
void ReturBeliPage::pickProduct(const Row &produk)
{
    if (rowval::intOr(produk.value(QStringLiteral("use_serial_number"))) == 1) {
        const QStringList offered = AppRegistry::current()->get<BaseReturRepository>().getAvailableImeis(
            rowval::intOr(produk.value(QStringLiteral("id"))));
        if (offered.isEmpty()) {
            SnackBar::show(this, QStringLiteral("Tidak ada stok IMEI tersedia untuk produk ini"));
            return;
        }
        showImeiDialog(produk, offered);
        return;
    }
    m_controller.addToCart(produk, {}, 1);
    refresh();
}

// Lets the user tick the serial numbers to return and adds them as one cart addition. The product
// is captured by value, because the dialog is still open after this function returns.
void ReturBeliPage::showImeiDialog(const Row &produk, const QStringList &offered)
{
    auto *dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("returImeiDialog"));
    dialog->setWindowTitle(QStringLiteral("Pilih IMEI Retur: ") + produk.value(QStringLiteral("nama")).toString());
    auto *l = new QVBoxLayout(dialog);
    auto *count = new QLabel(QStringLiteral("Terpilih: 0"), dialog);
    count->setObjectName(QStringLiteral("returImeiCount"));
    l->addWidget(count);
    auto *list = new QListWidget(dialog);
    list->setObjectName(QStringLiteral("returImeiList"));
    for (const QString &s : offered) {
        auto *item = new QListWidgetItem(s, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    l->addWidget(list, 1);
    // Holds the ticked serials in the order they were ticked, shared between the list handler and
    // the save handler.
    auto order = std::make_shared<QStringList>();
    // Connected after the list is filled, so setting the initial unchecked states does not reach
    // this handler.
    connect(list, &QListWidget::itemChanged, dialog, [order, count](QListWidgetItem *item) {
        // Removing before appending keeps a serial from being listed twice if its item changes
        // again while ticked. Ticking A, then B, then unticking and reticking A leaves B, A and a
        // count of 2.
        order->removeAll(item->text());
        if (item->checkState() == Qt::Checked)
            order->append(item->text());
        count->setText(QStringLiteral("Terpilih: ") + QString::number(order->size()));
    });
    auto *buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QStringLiteral("Batal"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("returImeiBatal"));
    buttons->addButton(QStringLiteral("Simpan"), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("returImeiSimpan"));
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, this, ScreenGuard::slot(this, [this, dialog, order, produk] {
        // Saving with nothing ticked leaves the dialog open, so a serial-tracked product cannot
        // enter the cart from here without a serial.
        if (order->isEmpty())
            return;
        // The quantity comes from the number of ticked serials: three ticks give 3.
        m_controller.addToCart(produk, *order, double(order->size()));
        dialog->accept();
        refresh();
    }));
    l->addWidget(buttons);
    dialog->resize(360, 420);
    dialog->open();
}

// Checks whether the return may go ahead, then asks for confirmation and a cash account. Nothing
// is stored here; simpan() does that once the user accepts. The LAN refusal comes first, so a
// refused client gets that answer whatever its cart holds.
void ReturBeliPage::prosesRetur()
{
    if (const QString refusal = lan::clientRefusal(QStringLiteral("Retur pembelian")); !refusal.isEmpty()) {
        AwesomeHelper::error(this, refusal);
        return;
    }
    // An empty text means the cart passed; otherwise the text itself is the message to show.
    const QString refused = m_controller.validate();
    if (!refused.isEmpty()) {
        SnackBar::show(this, refused);
        return;
    }
    auto *dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("returKonfirmasi"));
    dialog->setWindowTitle(QStringLiteral("Konfirmasi Retur Beli"));
    auto *l = new QVBoxLayout(dialog);
    l->addWidget(new QLabel(QStringLiteral("Total Uang Kembali (Masuk Kas):"), dialog));
    auto *amount = new QLabel(Rupiah::format(m_controller.totalRefund()), dialog);
    amount->setObjectName(QStringLiteral("returKonfirmasiTotal"));
    amount->setStyleSheet(QStringLiteral("color:#2e7d32;"));
    QFont af = amount->font();
    af.setBold(true);
    af.setPointSizeF(af.pointSizeF() * 1.6);
    amount->setFont(af);
    l->addWidget(amount);
    auto *line = new QFrame(dialog);
    line->setFrameShape(QFrame::HLine);
    l->addWidget(line);
    // Counts cart lines, not units: one line of 5 and another of 2 show as 2 jenis.
    l->addWidget(new QLabel(
        QStringLiteral("Item yang diretur: ") + QString::number(m_controller.cart().size()) + QStringLiteral(" jenis"),
        dialog));
    l->addWidget(new QLabel(QStringLiteral("<b>Pilih Kas untuk Uang Masuk:</b>"), dialog));
    auto *kas = new QComboBox(dialog);
    kas->setObjectName(QStringLiteral("returKas"));
    for (const Row &k : m_controller.kasList())
        kas->addItem(k.value(QStringLiteral("nama")).toString());
    kas->setCurrentText(m_controller.selectedKas());
    // textActivated fires for a choice made by the user, not for the filling and setCurrentText()
    // above, so opening the dialog does not overwrite the controller's selection.
    connect(kas, &QComboBox::textActivated, this, [this](const QString &t) { m_controller.setSelectedKas(t); });
    l->addWidget(kas);
    l->addWidget(new QLabel(QStringLiteral("⚠️ Stok akan BERKURANG (OUT)."), dialog));
    auto *buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QStringLiteral("Batal"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("returKonfirmasiBatal"));
    auto *ok = buttons->addButton(QStringLiteral("Proses Retur"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("returKonfirmasiProses"));
    ok->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;padding:6px 12px;border-radius:6px;}")
                          .arg(LiveTheme::primary().name()));
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, this, ScreenGuard::slot(this, [this, dialog] {
        // The confirmation is dismissed before storing, so the result message or an error appears
        // over the page and not over a finished question.
        dialog->accept();
        simpan();
    }));
    l->addWidget(buttons);
    dialog->open();
}

// Stores the cart with the current time and the typed reason. A normal result and AlreadyStored
// both continue to the clearing and the success dialog, differing in the message shown. Any other
// standard exception returns early, leaving the cart and the reason in place for another try.
void ReturBeliPage::simpan()
{
    QString said = QStringLiteral("Retur Beli berhasil.\nStok berkurang & Uang kembali tercatat.");
    try {
        m_controller.proses(QDateTime::currentDateTime(), m_keterangan->text());
    } catch (const AlreadyStored &e) {
        // An earlier press stored it (its answer was lost on the way back).
        said = e.message();
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Error RB: ") + errorText(e);
        SnackBar::show(this, QStringLiteral("Gagal: ") + errorText(e));
        return;
    }
    // What was stored leaves the cart: a second press has nothing to store.
    m_controller.clearCart();
    // Cleared along with the cart, so the next return does not inherit this reason; refresh() then
    // shows the empty body and recalculates the total.
    m_keterangan->clear();
    refresh();
    auto *done = new ShellDialog(QStringLiteral("Berhasil"), said, this);
    done->setObjectName(QStringLiteral("returBerhasil"));
    // The button's callback runs later, when the page may already be gone; the guarded pointer
    // makes it do nothing in that case.
    QPointer<ReturBeliPage> self(this);
    done->addButton(QStringLiteral("OK"), QStringLiteral("returBerhasilOk"), [self] {
        if (self)
            PageBack::leave(self);
    });
    // Shows the success message; pressing OK is what leaves the page.
    done->showOpen();
}
