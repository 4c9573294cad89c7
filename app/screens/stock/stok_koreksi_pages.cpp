/*
 * Provides two stock correction forms, one converting stock from one product to another and one
 * setting stock to a physical count, both on top of a shared product picker. A form builds its
 * fields, checks the user's right once the event loop runs, and then loads its pickers. On saving
 * it checks the input, passes it to StokKoreksi with a key made from the same values, and after
 * success clears the key and fields and reloads the pickers. The key must survive a failed save,
 * so that a repeat is recognised.
 */
#include "stok_koreksi_pages.h"

#include "database/db_error.h"
#include "database/row_values.h"
#include "formats/rupiah.h"
#include "formats/typed_number.h"
#include "lan/lan_protocol.h"
#include "repositories/base/base_produk_repository.h"
#include "screens/cash/cash_ui.h"
#include "services/app_registry.h"
#include "stock/row_list_model.h"
#include "stock/stok_koreksi.h"
#include "widgets/auth_ui.h"
#include "widgets/awesome_helper.h"
#include "widgets/dialog_keys.h"
#include "widgets/live_theme.h"
#include "widgets/number_fields.h"
#include "widgets/page_back.h"
#include "widgets/screen_guard.h"
#include "widgets/snack_bar.h"

#include <QDateTime>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <functional>

// A search over the active products and the one picked.
class ProdukPicker : public QWidget {
public:
    // The name is a prefix for the child widgets: "konversiAsal" gives "konversiAsalCari",
    // "konversiAsalList" and "konversiAsalTerpilih". Two pickers on one page therefore need
    // different names to be told apart.
    ProdukPicker(const QString &name, QWidget *parent)
        : QWidget(parent)
        , m_model(QStringLiteral("nama"), this)
    {
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        m_search = new QLineEdit(this);
        m_search->setObjectName(name + QStringLiteral("Cari"));
        m_search->setPlaceholderText(QStringLiteral("Cari produk..."));
        m_search->setClearButtonEnabled(true);
        l->addWidget(m_search);
        m_list = new QListView(this);
        m_list->setObjectName(name + QStringLiteral("List"));
        m_list->setModel(&m_model);
        m_list->setMinimumHeight(120);
        l->addWidget(m_list, 1);
        m_chosen = new QLabel(QStringLiteral("Belum ada produk dipilih"), this);
        m_chosen->setObjectName(name + QStringLiteral("Terpilih"));
        l->addWidget(m_chosen);
        // Typing filters the rows already read; the database is not asked again until load().
        connect(m_search, &QLineEdit::textChanged, this, [this] { filter(); });
        connect(m_list, &QListView::clicked, this, [this](const QModelIndex &i) {
            // The clicked row counts within the filtered list, so it is looked up through the
            // model and not in m_table. The row is kept as a map of its own, and the choice stays
            // when a later search hides it.
            m_row = m_model.rowMap(i.row());
            showChosen();
            if (m_onPick)
                m_onPick();
        });
    }

    // Reads the products again; the one chosen keeps its place with the
    // stock just stored (after a save the label shows it at once).
    void load()
    {
        ProdukQuery q;
        q.sortBy = QStringLiteral("name_asc");
        q.isSewa = 0;
        m_table = AppRegistry::current()->get<BaseProdukRepository>().queryProducts(q);
        // The id is taken before the row is cleared. If the product is no longer in the new list,
        // the row stays empty, the label goes back to "Belum ada produk dipilih" and chosenId() no
        // longer names it.
        if (const qint64 id = chosenId()) {
            m_row.clear();
            for (int r = 0; r < m_table.rowCount(); ++r) {
                if (rowval::intOr(m_table.value(r, QStringLiteral("id"))) == id) {
                    m_row = m_table.row(r);
                    break;
                }
            }
            showChosen();
        }
        // The table was replaced, so the row numbers in the model are out of date and have to be
        // worked out again, with the search text still in force.
        filter();
    }
    // Callers read 0 as no product chosen, so an empty row must give 0 here.
    qint64 chosenId() const { return rowval::intOr(m_row.value(QStringLiteral("id"))); }
    // The stock the label shows: what a count is made against.
    double chosenStock() const { return rowval::textform::real(m_row.value(QStringLiteral("current_stock"))); }
    std::function<void()> m_onPick;

private:
    void showChosen()
    {
        if (m_row.isEmpty()) {
            m_chosen->setText(QStringLiteral("Belum ada produk dipilih"));
            return;
        }
        m_chosen->setText(QStringLiteral("Dipilih: ") + m_row.value(QStringLiteral("nama")).toString()
            + QStringLiteral(" (stok ")
            + Rupiah::quantity(rowval::textform::real(m_row.value(QStringLiteral("current_stock"))))
            + QStringLiteral(")"));
    }

    // Finds the text anywhere in the name or barcode, whatever the case: " Kopi " is searched as
    // "kopi" and matches "Kopi Susu". An empty search keeps the full list. What is passed on are
    // row numbers of m_table, in its order, not copies of the rows.
    void filter()
    {
        const QString q = m_search->text().trimmed().toLower();
        QList<int> rows;
        for (int r = 0; r < m_table.rowCount(); ++r) {
            if (q.isEmpty() || m_table.value(r, QStringLiteral("nama")).toString().toLower().contains(q)
                || m_table.value(r, QStringLiteral("barcode")).toString().toLower().contains(q))
                rows << r;
        }
        m_model.setRows(&m_table, rows);
    }

    // Stands before m_model because the model is given its address: members are destroyed in
    // reverse order, so the table goes after the model.
    RowTable m_table;
    RowListModel m_model;
    QLineEdit *m_search = nullptr;
    QListView *m_list = nullptr;
    QLabel *m_chosen = nullptr;
    QVariantMap m_row;
};

namespace {

// Asked anew at each save, so the correction goes to the engine the registry names at that moment.
DatabaseSource engineSource()
{
    return AppRegistry::current()->isMysql() ? mysqlDatabaseSource() : localDatabaseSource();
}

// A quantity by the rule of every quantity field; an empty field is no number.
double readNumber(const QLineEdit *field, bool *ok)
{
    const TypedNumber::Reading r = TypedNumber::quantity(field->text());
    *ok = r.ok() && !field->text().trimmed().isEmpty();
    // A failed reading gives 0, which would pass for a real count of nothing, so callers must look
    // at ok before using the number.
    return r.valueOr(0);
}

// Returns the layout inside the padded content area, not the page's own. The forms take its
// parentWidget() as parent for their fields.
QVBoxLayout *frame(QWidget *page, const QString &title, const QString &back)
{
    auth_ui::fillBackground(page, LiveTheme::background());
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(cash_ui::pageBar(title, back, page, LiveTheme::primary()));
    auto *content = new QWidget(page);
    auto *l = new QVBoxLayout(content);
    l->setContentsMargins(16, 12, 16, 12);
    column->addWidget(content, 1);
    return l;
}

// Turned back once the first frame is up when the right is missing, also
// when opened from outside the stock menu.
void entryCheck(QWidget *page, bool (*allowed)(), const std::function<void()> &start)
{
    // The page may be closed before the timer fires; the pointer is then null and the check ends
    // quietly.
    QPointer<QWidget> self(page);
    // The start function is captured by value, since the caller's temporary is gone by the time
    // this runs.
    QTimer::singleShot(0, page, ScreenGuard::slot(page, [self, allowed, start] {
        if (!self)
            return;
        if (!allowed()) {
            const QString refusal = QStringLiteral("Anda tidak memiliki akses ke fitur ini.");
            SnackBar::show(self, refusal);
            PageBack::turnBack(self, refusal);
            return;
        }
        // Reached with the right confirmed, so the product lists are not read for a refused user.
        start();
    }));
}

// Enter in a field of the form stores it, as its button does (while there
// is something to store); a code scanned into a count is refused.
void enterSaves(QLineEdit *field, QPushButton *save, bool count)
{
    // Clicks the button instead of calling the save itself, so Enter goes through the same guarded
    // connection and obeys the same enabled state.
    DialogKeys::onEnter(field, [save] {
        if (save->isEnabled())
            save->click();
    });
    // Number fields pass true. The free-text note passes false, because a scanned code may be
    // wanted there.
    if (count)
        NumberFields::refuseScans(field);
}

QPushButton *saveButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setMinimumHeight(40);
    b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border-radius:8px;font-weight:bold;}"
                                    "QPushButton:disabled{background:#bdbdbd;}")
                         .arg(LiveTheme::primary().name()));
    return b;
}

} // namespace

KonversiPage::KonversiPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("konversiPage"));
    QVBoxLayout *l = frame(this, QStringLiteral("Konversi Stok"), QStringLiteral("konversiBack"));
    auto *host = l->parentWidget();
    l->addWidget(new QLabel(QStringLiteral("<b>Produk Asal (satuan besar)</b>"), host));
    m_asal = new ProdukPicker(QStringLiteral("konversiAsal"), host);
    l->addWidget(m_asal, 1);
    l->addWidget(new QLabel(QStringLiteral("<b>Produk Tujuan (satuan kecil)</b>"), host));
    m_tujuan = new ProdukPicker(QStringLiteral("konversiTujuan"), host);
    l->addWidget(m_tujuan, 1);
    auto *form = new QFormLayout;
    m_qty = new QLineEdit(host);
    m_qty->setObjectName(QStringLiteral("konversiQty"));
    m_isi = new QLineEdit(host);
    m_isi->setObjectName(QStringLiteral("konversiIsi"));
    form->addRow(QStringLiteral("Jumlah dipecah"), m_qty);
    form->addRow(QStringLiteral("Isi per satuan"), m_isi);
    l->addLayout(form);
    auto *save = saveButton(QStringLiteral("Simpan Konversi"), QStringLiteral("konversiSimpan"), host);
    l->addWidget(save);
    connect(save, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { simpan(); }));
    // Off while there is nothing to store: a second press after a save
    // (which empties the fields) finds nothing to say.
    const auto filled = [this, save] { save->setEnabled(!m_qty->text().isEmpty() && !m_isi->text().isEmpty()); };
    // The button is the context object, so the connection ends with it and the lambda cannot touch
    // a deleted button.
    connect(m_qty, &QLineEdit::textChanged, save, filled);
    connect(m_isi, &QLineEdit::textChanged, save, filled);
    // Called once by hand: both fields start empty and no textChanged has been sent, so the button
    // would otherwise begin enabled.
    filled();
    enterSaves(m_qty, save, true);
    enterSaves(m_isi, save, true);
    entryCheck(this, &StokKoreksi::mayKonversi, [this] {
        m_asal->load();
        m_tujuan->load();
    });
}

// Checks in turn the refusal, the two products and the two numbers, and stops at the first that
// fails with the fields left as typed. Past that, a fresh store and one found already stored end
// the same way and differ just in the message.
void KonversiPage::simpan()
{
    if (const QString refusal = lan::clientRefusal(QStringLiteral("Konversi stok")); !refusal.isEmpty()) {
        AwesomeHelper::error(this, refusal);
        return;
    }
    bool okQty = false;
    bool okIsi = false;
    const double qty = readNumber(m_qty, &okQty);
    const double isi = readNumber(m_isi, &okIsi);
    if (!m_asal->chosenId() || !m_tujuan->chosenId()) {
        AwesomeHelper::warning(this, QStringLiteral("Pilih produk asal dan produk tujuan."));
        return;
    }
    if (!okQty || !okIsi) {
        AwesomeHelper::warning(this, QStringLiteral("Isi jumlah dan isi per satuan dengan angka."));
        return;
    }
    // The same conversion pressed again after an answer that never came is
    // found stored, and said so.
    QString said = QStringLiteral("Konversi stok berhasil disimpan.");
    try {
        // The key is made from the same four values that are stored, so a change in either product
        // or number is a different conversion.
        StokKoreksi(engineSource())
            .konversi(m_asal->chosenId(), qty, m_tujuan->chosenId(), isi, QDateTime::currentDateTime(),
                m_saveKey.keyFor({ m_asal->chosenId(), qty, m_tujuan->chosenId(), isi }));
    } catch (const AlreadyStored &e) {
        said = e.message();
    } catch (const std::exception &e) {
        AwesomeHelper::error(this, QStringLiteral("Gagal konversi: ") + errorText(e));
        return;
    }
    // Cleared after success alone; the error path above returns before this, so a repeat of the
    // same conversion still meets its earlier key. Once cleared, entering the same figures again
    // starts a new conversion.
    m_saveKey.clear();
    AwesomeHelper::success(this, said);
    // Emptying the fields also switches the save button off, through the handler set up in the
    // constructor.
    m_qty->clear();
    m_isi->clear();
    // Both lists are read again, since either may hold the product whose stock has just changed.
    m_asal->load();
    m_tujuan->load();
}

PenyesuaianStokPage::PenyesuaianStokPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("penyesuaianStokPage"));
    QVBoxLayout *l = frame(this, QStringLiteral("Penyesuaian Stok (Opname)"), QStringLiteral("penyesuaianBack"));
    auto *host = l->parentWidget();
    m_produk = new ProdukPicker(QStringLiteral("penyesuaianProduk"), host);
    l->addWidget(m_produk, 1);
    auto *form = new QFormLayout;
    m_fisik = new QLineEdit(host);
    m_fisik->setObjectName(QStringLiteral("penyesuaianFisik"));
    m_keterangan = new QLineEdit(host);
    m_keterangan->setObjectName(QStringLiteral("penyesuaianKeterangan"));
    form->addRow(QStringLiteral("Stok fisik (hasil hitung)"), m_fisik);
    form->addRow(QStringLiteral("Keterangan"), m_keterangan);
    l->addLayout(form);
    auto *save = saveButton(QStringLiteral("Simpan Penyesuaian"), QStringLiteral("penyesuaianSimpan"), host);
    l->addWidget(save);
    connect(save, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { simpan(); }));
    // Off while no count is typed, as after a save.
    connect(m_fisik, &QLineEdit::textChanged, save, [save](const QString &t) { save->setEnabled(!t.isEmpty()); });
    // Set by hand, because the handler above waits for a first change. The note is not needed for
    // saving, so it has no say in this.
    save->setEnabled(false);
    enterSaves(m_fisik, save, true);
    enterSaves(m_keterangan, save, false);
    entryCheck(this, &StokKoreksi::mayAdjust, [this] { m_produk->load(); });
}

// Stores a counted stock together with the figure it was counted against. If the label shows 10
// and 8 is typed, both 10 and 8 are sent, which lets a stock that has moved meanwhile be refused
// instead of overwritten.
void PenyesuaianStokPage::simpan()
{
    if (const QString refusal = lan::clientRefusal(QStringLiteral("Penyesuaian stok (opname)")); !refusal.isEmpty()) {
        AwesomeHelper::error(this, refusal);
        return;
    }
    bool ok = false;
    const double fisik = readNumber(m_fisik, &ok);
    if (!m_produk->chosenId()) {
        AwesomeHelper::warning(this, QStringLiteral("Pilih produk yang dikoreksi."));
        return;
    }
    if (!ok) {
        AwesomeHelper::warning(this, QStringLiteral("Isi stok fisik dengan angka."));
        return;
    }
    QString said = QStringLiteral("Penyesuaian stok berhasil disimpan.");
    // Taken from the picker's row as last loaded, the same figure the user sees, and not read
    // afresh; a fresh read would hide that the stock had moved.
    const double tercatat = m_produk->chosenStock();
    try {
        StokKoreksi(engineSource())
            .penyesuaian(m_produk->chosenId(), tercatat, fisik, m_keterangan->text(), QDateTime::currentDateTime(),
                m_saveKey.keyFor({ m_produk->chosenId(), tercatat, fisik, m_keterangan->text() }));
    } catch (const AlreadyStored &e) {
        said = e.message();
    } catch (const LimitRefused &e) {
        // The stock moved since it was shown: show the new figure to count
        // against; the typed count stays for the person to check.
        AwesomeHelper::error(this, QStringLiteral("Gagal menyimpan penyesuaian: ") + errorText(e));
        // The reload replaces the figure chosenStock() gives. If 10 was shown and the stock is now
        // 9, the next press sends 9, and its key is made from 9 as well.
        m_produk->load();
        return;
    } catch (const std::exception &e) {
        AwesomeHelper::error(this, QStringLiteral("Gagal menyimpan penyesuaian: ") + errorText(e));
        return;
    }
    // Left alone on both error paths, so the same count sent again after a lost answer can be
    // recognised.
    m_saveKey.clear();
    AwesomeHelper::success(this, said);
    m_fisik->clear();
    m_keterangan->clear();
    // The product stays chosen and its label shows the stock as now stored, ready for another
    // count.
    m_produk->load();
}
