/*
 * Shows the store's promo rules as a list of cards and edits one rule at a time in a form dialog.
 * Rules travel as maps keyed by column name: the page reads them from the repository, draws a card
 * for each and, after a change, loads and draws the whole list again rather than patching one
 * card. The form fills its widgets from such a map, and rowToSave() checks the widgets and builds
 * the map back. Both the live example and the save button go through that function, so they judge
 * the input alike. The form writes to the repository itself, and the page reloads once the form is
 * accepted.
 */
#include "promo_beli_tebus_settings_page.h"

#include "checkout/promo_beli_tebus_engine.h"
#include "database/db_error.h"
#include "formats/iso_date.h"
#include "formats/rupiah.h"
#include "formats/text_key.h"
#include "formats/typed_number.h"
#include "helpers/promo_beli_tebus_helper.h"
#include "repositories/base/base_produk_repository.h"
#include "repositories/base/base_promo_beli_tebus_repository.h"
#include "screens/cash/cash_ui.h"
#include "screens/shell/shell_dialog.h"
#include "services/app_registry.h"
#include "widgets/auth_ui.h"
#include "widgets/awesome_helper.h"
#include "widgets/dialog_keys.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/number_fields.h"
#include "widgets/screen_guard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Fetched anew for each use, so the page keeps no reference to a repository between calls.
BasePromoBeliTebusRepository &promoRepo()
{
    return PromoBeliTebusHelper::repo();
}

// A stored real as it prints by default: 3 -> 3.0, 1.5 -> 1.5.
QString realText(double v)
{
    // Whole numbers below 1e15 are printed with one decimal, and a double still holds those
    // exactly. Larger values and fractions get up to 15 significant digits, so 1e15 itself prints
    // as 1e+15. Infinity and NaN fail the first test and take the second form.
    return v == std::floor(v) && std::abs(v) < 1e15 ? QString::number(v, 'f', 1) : QString::number(v, 'g', 15);
}

// A stored amount as the live rupiah field shows it, fraction dropped.
QString promoAmountText(double v)
{
    // Cuts towards zero instead of rounding, so 12500.75 is grouped as 12500. Infinity and NaN
    // have no integer value to convert to and show as 0.
    return std::isfinite(v) ? Rupiah::group(qint64(std::trunc(v))) : QStringLiteral("0");
}

} // namespace

// Builds the fixed parts once: title bar, scrolling body with the info box, and the add button.
// The button sits outside the scroll area, so it stays in view however long the list grows.
PromoBeliTebusSettingsPage::PromoBeliTebusSettingsPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("promoBeliTebusPage"));
    auth_ui::fillBackground(this, LiveTheme::background());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(cash_ui::pageBar(
        QStringLiteral("Promo Beli & Tebus"), QStringLiteral("promoBack"), this, LiveTheme::primary()));
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("promoScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(16, 16, 16, 16);
    bodyColumn->setSpacing(12);
    auto *info = new QFrame(body);
    info->setObjectName(QStringLiteral("promoInfo"));
    // QLabel is itself a QFrame, so a rule without the object name would also give the labels
    // inside the box this background and radius.
    info->setStyleSheet(QStringLiteral("QFrame#promoInfo{background:#fff3e0;border-radius:10px;}"));
    auto *infoLine = new QHBoxLayout(info);
    auto *tag = new QLabel(info);
    tag->setPixmap(Icons::pixmap(QStringLiteral("local_offer"), QColor(0xef, 0x6c, 0x00), 28));
    infoLine->addWidget(tag, 0, Qt::AlignTop);
    auto *infoTexts = new QVBoxLayout;
    auto *infoTitle = new QLabel(QStringLiteral("Promo Beli & Tebus"), info);
    QFont bold = infoTitle->font();
    bold.setBold(true);
    infoTitle->setFont(bold);
    infoTexts->addWidget(infoTitle);
    // The 10 is written out here and again in the warning of openForm(); neither text follows
    // kMaxRules if that changes.
    auto *infoText = new QLabel(
        QStringLiteral("Hadiah muncul sebagai baris keranjang terpisah saat zorvo. Maks. 10 aturan."), info);
    infoText->setWordWrap(true);
    infoTexts->addWidget(infoText);
    infoLine->addLayout(infoTexts, 1);
    bodyColumn->addWidget(info);
    m_empty = new QLabel(QStringLiteral("Belum ada aturan promo"), body);
    m_empty->setObjectName(QStringLiteral("promoKosong"));
    m_empty->setAlignment(Qt::AlignCenter);
    bodyColumn->addWidget(m_empty);
    // The cards get a layout of their own, so rebuild() can empty it without touching the info box
    // or the empty-list message.
    m_cards = new QVBoxLayout;
    m_cards->setSpacing(12);
    bodyColumn->addLayout(m_cards);
    bodyColumn->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    auto *addRow = new QHBoxLayout;
    addRow->setContentsMargins(16, 8, 16, 16);
    addRow->addStretch(1);
    auto *add = new QPushButton(Icons::icon(QStringLiteral("add"), Qt::white), QStringLiteral("Aturan Baru"), this);
    add->setObjectName(QStringLiteral("promoAturanBaru"));
    add->setMinimumHeight(48);
    add->setCursor(Qt::PointingHandCursor);
    add->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:24px;"
                                      "padding:0 20px;font-weight:bold;}")
                           .arg(LiveTheme::primary().name()));
    addRow->addWidget(add);
    column->addLayout(addRow);
    connect(add, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { openForm(); }));
    // Comes last because loading ends in rebuild(), which uses m_empty and m_cards.
    loadRules();
}

// Describes a rule in one line, with products by id because the summary reads no product names.
// Quantity 3 of product 5, reward 8 free, per multiple, gives "Beli produk #5 min 3.0 → gratis #8
// (kelipatan)". A trigger mode other than MIN_QTY reads as a minimum spend, and a reward type
// other than GRATIS as a redeem price.
QString PromoBeliTebusSettingsPage::ruleSummary(const QVariantMap &rule)
{
    QString text;
    if (rule.value(key("trigger_mode")).toString() == QLatin1String("MIN_QTY"))
        text = QStringLiteral("Beli produk #") + rule.value(key("id_produk_trigger")).toString()
            + QStringLiteral(" min ") + realText(rule.value(key("trigger_qty")).toDouble());
    else
        text = QStringLiteral("Belanja min ") + Rupiah::format(rule.value(key("trigger_net")).toDouble());
    if (rule.value(key("reward_type")).toString() == QLatin1String("GRATIS"))
        text += QStringLiteral(" → gratis #") + rule.value(key("id_produk_reward")).toString();
    else
        text += QStringLiteral(" → tebus #") + rule.value(key("id_produk_reward")).toString() + u' '
            + Rupiah::format(rule.value(key("harga_tebus")).toDouble());
    if (rule.value(key("hak_mode")).toString() == QLatin1String("KELIPATAN"))
        text += QStringLiteral(" (kelipatan)");
    return text;
}

void PromoBeliTebusSettingsPage::loadRules()
{
    // A failed load keeps the list as it was, silently.
    try {
        // A throw happens before the assignment, so m_rules still holds the last list that was
        // read and rebuild() draws that one.
        m_rules = promoRepo().getAllRules();
    } catch (const std::exception &e) {
        qWarning().noquote() << "PromoBeliTebusSettingsPage:" << errorText(e);
    }
    rebuild();
}

void PromoBeliTebusSettingsPage::rebuild()
{
    // A layout item taken out belongs to the caller, and deleting it does not delete its widget,
    // so both need their own deletion. The widget goes through deleteLater() because one of its
    // signals may still be running.
    while (QLayoutItem *item = m_cards->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    m_empty->setVisible(m_rules.isEmpty());
    // The const view keeps the loop from detaching the shared list, which would copy it.
    for (const QVariantMap &rule : std::as_const(m_rules))
        m_cards->addWidget(ruleCard(rule));
}

QWidget *PromoBeliTebusSettingsPage::ruleCard(const QVariantMap &rule)
{
    const qint64 id = rule.value(key("id")).toLongLong();
    // A missing or null value converts to 0 and shows the rule as inactive.
    const bool active = rule.value(key("is_active")).toInt() == 1;
    const QString suffix = QString::number(id);
    // Made without a parent; adding it to the layout in rebuild() hands it to the page body.
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("promoRule_") + suffix);
    // The rule is tied to this card's object name, as labels and separators inside it are frames
    // too and would get the border as well. An active rule has a thicker border in the theme
    // colour.
    card->setStyleSheet(QStringLiteral("QFrame#%1{background:white;border:%2;border-radius:12px;}")
                            .arg(card->objectName(),
                                active ? QStringLiteral("2px solid ") + LiveTheme::primary().name()
                                       : QStringLiteral("1px solid #e0e0e0")));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 10, 14, 6);
    auto *top = new QHBoxLayout;
    auto *gift = new QLabel(card);
    gift->setPixmap(
        Icons::pixmap(QStringLiteral("card_giftcard"), active ? LiveTheme::primary() : QColor(0x9e, 0x9e, 0x9e), 28));
    top->addWidget(gift);
    auto *texts = new QVBoxLayout;
    const QVariant nama = rule.value(key("nama"));
    auto *title = new QLabel(nama.isNull() ? QStringLiteral("Promo") : nama.toString(), card);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    texts->addWidget(title);
    auto *summary = new QLabel(ruleSummary(rule), card);
    summary->setObjectName(QStringLiteral("promoRuleRingkasan_") + suffix);
    summary->setWordWrap(true);
    summary->setStyleSheet(QStringLiteral("color:#757575;"));
    texts->addWidget(summary);
    top->addLayout(texts, 1);
    auto *toggle = new QCheckBox(card);
    toggle->setObjectName(QStringLiteral("promoRuleAktif_") + suffix);
    toggle->setChecked(active);
    top->addWidget(toggle);
    column->addLayout(top);
    auto *divider = new QFrame(card);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color:#eeeeee;"));
    column->addWidget(divider);
    auto *actions = new QHBoxLayout;
    auto *edit
        = new QPushButton(Icons::icon(QStringLiteral("edit"), LiveTheme::primary()), QStringLiteral("Edit"), card);
    edit->setObjectName(QStringLiteral("promoRuleEdit_") + suffix);
    edit->setFlat(true);
    auto *remove = new QPushButton(
        Icons::icon(QStringLiteral("delete"), QColor(0xd3, 0x2f, 0x2f)), QStringLiteral("Hapus"), card);
    remove->setObjectName(QStringLiteral("promoRuleHapus_") + suffix);
    remove->setFlat(true);
    remove->setStyleSheet(QStringLiteral("color:#d32f2f;"));
    actions->addWidget(edit, 1);
    auto *sep = new QFrame(card);
    sep->setFrameShape(QFrame::VLine);
    sep->setStyleSheet(QStringLiteral("color:#e0e0e0;"));
    actions->addWidget(sep);
    actions->addWidget(remove, 1);
    column->addLayout(actions);

    // The clicked signal comes from the user's action only, so setChecked() during building does
    // not write to the repository.
    connect(toggle, &QCheckBox::clicked, this, ScreenGuard::slot(this, [this, id](bool on) {
        promoRepo().toggleActive(id, on);
        // Reloading removes all cards, including the one whose checkbox is sending this signal.
        // The zero timer puts that off until the handler has returned.
        QTimer::singleShot(0, this, ScreenGuard::slot(this, [this] { loadRules(); }));
    }));
    // The lambda keeps a copy of the row as it was loaded. Cards are rebuilt on each load, so the
    // form starts from the latest list.
    connect(edit, &QPushButton::clicked, this, ScreenGuard::slot(this, [this, rule] { openForm(rule); }));
    connect(remove, &QPushButton::clicked, this, ScreenGuard::slot(this, [this, id] { deleteRule(id); }));
    return card;
}

// Only opens the question and returns; the rule is deleted later, in the callback of the
// confirming button.
void PromoBeliTebusSettingsPage::deleteRule(qint64 id)
{
    auto *dialog
        = new ShellDialog(QStringLiteral("Hapus aturan?"), QStringLiteral("Aturan promo akan dihapus permanen."), this);
    dialog->setObjectName(QStringLiteral("promoHapusDialog"));
    dialog->addButton(QStringLiteral("Batal"), QStringLiteral("promoHapusBatal"));
    // The page may have been closed while the question was open, so the callback checks for it
    // before touching the repository or the list.
    QPointer<PromoBeliTebusSettingsPage> self(this);
    dialog->addButton(
        QStringLiteral("Hapus"), QStringLiteral("promoHapusYa"),
        [self, id] {
            if (!self)
                return;
            ScreenGuard::run(self, [self, id] {
                promoRepo().deleteRule(id);
                AwesomeHelper::success(self, QStringLiteral("Aturan dihapus"));
                self->loadRules();
            });
        },
        true);
    dialog->showOpen();
}

// An empty map stands for a new rule, a filled one for an edit, and the form makes the same
// distinction. The count is read from the repository rather than from m_rules, which may be an
// older list after a failed load.
void PromoBeliTebusSettingsPage::openForm(const QVariantMap &existing)
{
    // The limit counts active and inactive rules; editing is always allowed.
    if (existing.isEmpty() && promoRepo().countRules() >= kMaxRules) {
        AwesomeHelper::warning(this, QStringLiteral("Maksimal 10 aturan"));
        return;
    }
    auto *form = new PromoRuleFormDialog(existing, this);
    // The form is accepted only after its row has been written, so this reload already finds the
    // change. Cancelling does not reload.
    connect(form, &QDialog::accepted, this, ScreenGuard::slot(this, [this] { loadRules(); }));
    form->open();
}

// Works in a fixed order: build the widgets, fill them from the existing rule, connect the change
// signals, then call refresh() once. Filling before connecting keeps refresh() from running on a
// half-filled form, and the last call sets the visible rows, button texts and example.
PromoRuleFormDialog::PromoRuleFormDialog(const QVariantMap &existing, QWidget *parent)
    : QDialog(parent)
    , m_existing(existing)
{
    setObjectName(QStringLiteral("promoRuleForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumWidth(440);
    const bool editing = !existing.isEmpty();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(6);
    column->addWidget(
        auth_ui::heading(editing ? QStringLiteral("Edit Aturan") : QStringLiteral("Aturan Promo Baru"), this, 1.2));
    // A labelled field; an amount field gets its message line below it.
    auto labelled = [this, column](const QString &label, QWidget *w, QLabel **error = nullptr) {
        // Label, field and message share one holder, so refresh() can hide the whole row through a
        // single widget. The holder is returned for the rows that need this.
        auto *holder = new QWidget(this);
        auto *c = new QVBoxLayout(holder);
        c->setContentsMargins(0, 0, 0, 0);
        c->addWidget(new QLabel(label, holder));
        w->setParent(holder);
        c->addWidget(w);
        // The cast below holds only for a QLineEdit, so a call for another kind of widget must
        // leave the error pointer out.
        if (error) {
            *error = NumberFields::amountField(static_cast<QLineEdit *>(w), holder);
            c->addWidget(*error);
        }
        column->addWidget(holder);
        return holder;
    };
    m_nama = new QLineEdit;
    m_nama->setObjectName(QStringLiteral("promoNama"));
    labelled(QStringLiteral("Nama promo"), m_nama);
    m_mode = new QComboBox;
    m_mode->setObjectName(QStringLiteral("promoTriggerMode"));
    // The second value is the code stored with the rule. Filling and saving go by that code, so
    // the visible text can change without affecting stored rules.
    m_mode->addItem(QStringLiteral("Min. qty produk"), QStringLiteral("MIN_QTY"));
    m_mode->addItem(QStringLiteral("Min. total belanja"), QStringLiteral("MIN_NET"));
    labelled(QStringLiteral("Syarat trigger"), m_mode);
    m_triggerButton = new QPushButton(this);
    m_triggerButton->setObjectName(QStringLiteral("promoProdukTrigger"));
    m_qty = new QLineEdit;
    m_qty->setObjectName(QStringLiteral("promoMinQty"));
    // Put together by hand because it holds two inputs, the product button and the quantity, that
    // appear and disappear together with the quantity mode.
    m_qtyRow = new QWidget(this);
    {
        auto *c = new QVBoxLayout(m_qtyRow);
        c->setContentsMargins(0, 0, 0, 0);
        m_triggerButton->setParent(m_qtyRow);
        c->addWidget(m_triggerButton);
        c->addWidget(new QLabel(QStringLiteral("Min. qty"), m_qtyRow));
        m_qty->setParent(m_qtyRow);
        c->addWidget(m_qty);
        // The quantity is not a rupiah amount, so it gets a plain message label instead of the
        // amount handling that labelled() sets up.
        m_qtyError = NumberFields::errorLabel(QStringLiteral("promoMinQtyError"), m_qtyRow);
        c->addWidget(m_qtyError);
    }
    column->addWidget(m_qtyRow);
    m_net = new QLineEdit;
    m_net->setObjectName(QStringLiteral("promoMinNet"));
    m_netRow = labelled(QStringLiteral("Min. subtotal keranjang (Rp)"), m_net, &m_netError);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    m_rewardButton = new QPushButton(this);
    m_rewardButton->setObjectName(QStringLiteral("promoProdukHadiah"));
    column->addWidget(m_rewardButton);
    m_rewardType = new QComboBox;
    m_rewardType->setObjectName(QStringLiteral("promoJenisHadiah"));
    m_rewardType->addItem(QStringLiteral("Gratis"), QStringLiteral("GRATIS"));
    m_rewardType->addItem(QStringLiteral("Tebus murah (harga tetap)"), QStringLiteral("TEBUS_MURAH"));
    labelled(QStringLiteral("Jenis hadiah"), m_rewardType);
    m_harga = new QLineEdit;
    m_harga->setObjectName(QStringLiteral("promoHargaTebus"));
    m_hargaRow = labelled(QStringLiteral("Harga tebus (Rp)"), m_harga, &m_hargaError);
    m_hak = new QComboBox;
    m_hak->setObjectName(QStringLiteral("promoSkalaHak"));
    m_hak->addItem(QStringLiteral("Sekali per transaksi"), QStringLiteral("SEKALI"));
    m_hak->addItem(QStringLiteral("Kelipatan syarat"), QStringLiteral("KELIPATAN"));
    labelled(QStringLiteral("Skala hak"), m_hak);
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("promoPreview"));
    m_preview->setWordWrap(true);
    m_preview->setStyleSheet(QStringLiteral("QLabel{background:#fff3e0;border-radius:8px;padding:8px;}"));
    column->addWidget(m_preview);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Batal"), this);
    cancel->setObjectName(QStringLiteral("promoFormBatal"));
    auto *save = new QPushButton(QStringLiteral("Simpan"), this);
    save->setObjectName(QStringLiteral("promoFormSimpan"));
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addLayout(buttons);
    // Enter saves the rule; the product pickers open only when pressed.
    DialogKeys::setPrimary(this, save);

    if (editing) {
        m_nama->setText(existing.value(key("nama")).toString());
        // A null or unknown code leaves the box on its first entry, which means MIN_QTY, GRATIS or
        // SEKALI.
        auto choose = [](QComboBox *box, const QVariant &v) {
            const int at = v.isNull() ? -1 : box->findData(v.toString());
            if (at >= 0)
                box->setCurrentIndex(at);
        };
        choose(m_mode, existing.value(key("trigger_mode")));
        choose(m_rewardType, existing.value(key("reward_type")));
        choose(m_hak, existing.value(key("hak_mode")));
        // A null number leaves its field empty instead of showing a 0 that was never entered. The
        // two amounts below follow the same rule.
        const QVariant qty = existing.value(key("trigger_qty"));
        if (!qty.isNull())
            m_qty->setText(TypedNumber::quantityText(qty.toDouble()));
        const QVariant net = existing.value(key("trigger_net"));
        if (!net.isNull())
            m_net->setText(promoAmountText(net.toDouble()));
        const QVariant harga = existing.value(key("harga_tebus"));
        if (!harga.isNull())
            m_harga->setText(promoAmountText(harga.toDouble()));
        for (auto [column, target] :
            { std::pair { "id_produk_trigger", &m_trigger }, std::pair { "id_produk_reward", &m_reward } }) {
            const QVariant id = existing.value(key(column));
            if (!id.isNull())
                *target = QVariantMap { { key("id"), id.toLongLong() },
                    { key("nama"), QString(QStringLiteral("Produk #") + QString::number(id.toLongLong())) } };
        }
        // Real names where the products are still on sale.
        try {
            const Rows produk = AppRegistry::current()->get<BaseProdukRepository>().getProduk(5000);
            // The two tests are independent, since one product can be both trigger and reward. The
            // empty test matters because a missing id converts to 0.
            for (const QVariantMap &p : produk) {
                const qint64 id = p.value(key("id")).toLongLong();
                if (!m_trigger.isEmpty() && m_trigger.value(key("id")).toLongLong() == id)
                    m_trigger = p;
                if (!m_reward.isEmpty() && m_reward.value(key("id")).toLongLong() == id)
                    m_reward = p;
            }
        } catch (const std::exception &e) {
            qWarning().noquote() << "PromoRuleFormDialog:" << errorText(e);
        }
    }
    // Connected after the fields are filled, so loading a rule does not set off a refresh for each
    // field.
    for (QComboBox *box : { m_mode, m_rewardType, m_hak })
        connect(box, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    for (QLineEdit *e : { m_qty, m_net, m_harga })
        connect(e, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(m_triggerButton, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { pick(true); }));
    connect(m_rewardButton, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { pick(false); }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { this->save(); }));
    refresh();
}

// Picking a product changes no widget that sends a signal, so the setter has to call refresh()
// itself. The reward setter does so for the same reason.
void PromoRuleFormDialog::setTriggerProduct(const QVariantMap &produk)
{
    m_trigger = produk;
    refresh();
}

void PromoRuleFormDialog::setRewardProduct(const QVariantMap &produk)
{
    m_reward = produk;
    refresh();
}

// Derives visibility, button texts and the example from the current state alone, so it can run at
// any time and as often as needed. Hiding a row does not clear its text, and switching a mode back
// brings the earlier input into view again.
void PromoRuleFormDialog::refresh()
{
    const bool byQty = m_mode->currentData().toString() == QLatin1String("MIN_QTY");
    m_qtyRow->setVisible(byQty);
    m_netRow->setVisible(!byQty);
    m_hargaRow->setVisible(m_rewardType->currentData().toString() == QLatin1String("TEBUS_MURAH"));
    // Tells two cases apart: no product chosen gives the prompt, a chosen product without a name
    // gives a dash.
    auto nameOf = [](const QVariantMap &p, const QString &none) {
        if (p.isEmpty())
            return none;
        const QVariant n = p.value(key("nama"));
        return n.isNull() ? QStringLiteral("-") : n.toString();
    };
    m_triggerButton->setText(nameOf(m_trigger, QStringLiteral("Pilih produk trigger")) + QStringLiteral("  ›"));
    m_rewardButton->setText(nameOf(m_reward, QStringLiteral("Pilih produk hadiah")) + QStringLiteral("  ›"));
    m_preview->setText(previewText());
}

// Checks the form and builds the row, without changing or showing anything. Only the first problem
// found is reported: its text goes to refusal, and the label to show it under goes to underField,
// or null if the message belongs to no number field. Either pointer may be null. A refused form
// returns an empty map.
QVariantMap PromoRuleFormDialog::rowToSave(QString *refusal, QLabel **underField) const
{
    const QString nama = m_nama->text().trimmed();
    const QString mode = m_mode->currentData().toString();
    const bool byQty = mode == QLatin1String("MIN_QTY");
    const bool tebus = m_rewardType->currentData().toString() == QLatin1String("TEBUS_MURAH");
    // All three number fields are parsed up front, but an error counts only if the chosen mode
    // uses that field. Unreadable text in a hidden field therefore does not block saving.
    const TypedNumber::Reading qtyRead = TypedNumber::minimumQuantity(m_qty->text());
    const TypedNumber::Reading netRead = TypedNumber::rupiah(m_net->text());
    const TypedNumber::Reading hargaRead = TypedNumber::rupiah(m_harga->text());
    // Only the fields of the chosen modes are read; hidden ones keep their text.
    const double qty = qtyRead.valueOr(0);
    const double net = netRead.valueOr(0);
    QString why;
    QLabel *at = nullptr;
    // For readings that failed to parse: the reading brings its own message, and the label says
    // where to show it. The other refusals set only the text.
    auto refuse = [&](const TypedNumber::Reading &r, QLabel *label) {
        why = r.error;
        at = label;
    };
    // The order decides which message the user sees first. Parsing is tested before the limit,
    // because an unreadable number has become 0 by now and would be reported as too small instead
    // of unreadable.
    if (nama.isEmpty())
        why = QStringLiteral("Nama promo wajib diisi");
    else if (m_reward.isEmpty())
        why = QStringLiteral("Pilih produk hadiah");
    else if (byQty && m_trigger.isEmpty())
        why = QStringLiteral("Pilih produk trigger");
    else if (byQty && !qtyRead.ok())
        refuse(qtyRead, m_qtyError);
    else if (byQty && qty <= 0)
        why = QStringLiteral("Min. qty harus > 0");
    else if (!byQty && !netRead.ok())
        refuse(netRead, m_netError);
    else if (!byQty && net <= 0)
        why = QStringLiteral("Min. total belanja harus > 0");
    else if (tebus && !hargaRead.ok())
        refuse(hargaRead, m_hargaError);
    if (refusal)
        *refusal = why;
    if (underField)
        *underField = at;
    if (!why.isEmpty())
        return {};
    const bool editing = !m_existing.isEmpty();
    // Carries over what the form does not show. An inactive rule stays inactive after an edit, and
    // its order and creation time are kept; a new rule, or a null column, takes the fallback.
    auto kept = [&](const char *column, const QVariant &fallback) {
        const QVariant v = m_existing.value(key(column));
        return editing && !v.isNull() ? v : fallback;
    };
    // Both thresholds are stored whatever the mode, the hidden one as typed or as 0 if unreadable.
    // The trigger product is null outside quantity mode and the redeem price 0 for a free reward.
    // The price is dereferenced only for TEBUS_MURAH, where a failed reading was refused above.
    // The id is not part of the row.
    return {
        { key("nama"), nama },
        { key("trigger_mode"), mode },
        { key("id_produk_trigger"), byQty ? m_trigger.value(key("id")) : QVariant() },
        { key("trigger_qty"), qty },
        { key("trigger_net"), net },
        { key("id_produk_reward"), m_reward.value(key("id")) },
        { key("reward_type"), m_rewardType->currentData().toString() },
        { key("harga_tebus"), tebus ? *hargaRead.value : 0.0 },
        { key("hak_mode"), m_hak->currentData().toString() },
        { key("qty_reward_per_hak"), 1.0 },
        { key("is_active"), kept("is_active", 1) },
        { key("urutan"), kept("urutan", 0) },
        { key("created_at"), kept("created_at", IsoDate::now()) },
    };
}

// Runs the entered rule through the promo engine on a made-up cart and words the result. It asks
// rowToSave() without a label, so typing shows a neutral hint rather than error messages.
QString PromoRuleFormDialog::previewText() const
{
    QString refusal;
    QVariantMap rule = rowToSave(&refusal);
    if (!refusal.isEmpty())
        return QStringLiteral("Lengkapi aturan untuk melihat contoh.");
    // The row to save has no id, so the stored one is put back for the engine; a new rule gets 0.
    rule.insert(key("id"), m_existing.value(key("id"), 0));
    // A cart that meets the condition twice over shows what the entitlement
    // scale does.
    const bool byQty = rule.value(key("trigger_mode")).toString() == QLatin1String("MIN_QTY");
    // A minimum of 3 pieces is tried with 6, and a minimum spend of 50000 with 100000.
    const double qty = rule.value(key("trigger_qty")).toDouble() * 2;
    const double net = rule.value(key("trigger_net")).toDouble() * 2;
    // The cart has a single line. In quantity mode it is the trigger product with the doubled
    // quantity; in spend mode it is product id 0 with the doubled amount as its subtotal.
    Rows cart;
    if (byQty)
        cart << Row { { key("id"), rule.value(key("id_produk_trigger")) }, { key("jumlah"), qty },
            { key("subtotal"), 0.0 } };
    else
        cart << Row { { key("id"), qint64(0) }, { key("jumlah"), 1.0 }, { key("subtotal"), net } };
    int units = 0;
    double price = 0;
    // refresh() runs on each edit of a number field, so an engine error becomes the example text
    // instead of leaving this function.
    try {
        units = PromoBeliTebusEngine::computeEntitledQty(
            cart, rule, PromoBeliTebusEngine::cartSubtotalExcludingPromo(cart));
        price = PromoBeliTebusEngine::rewardPrice(rule);
    } catch (const std::exception &e) {
        return errorText(e);
    }
    const QString what = byQty
        ? QString(QStringLiteral("Beli ") + Rupiah::quantity(qty) + QStringLiteral(" produk trigger"))
        : QString(QStringLiteral("Belanja ") + Rupiah::format(net));
    // Two units at price 0 end the text in "→ 2 hadiah @ gratis"; a price above zero is written as
    // rupiah.
    return QStringLiteral("Contoh: ") + what + QStringLiteral(" → ") + QString::number(units)
        + QStringLiteral(" hadiah @ ") + (price <= 0 ? QStringLiteral("gratis") : Rupiah::format(price));
}

// Writes the rule and closes the form, or keeps it open with a message. The input stays as typed
// in both the refused and the failed case, so the user can correct it or try again.
void PromoRuleFormDialog::save()
{
    QString refusal;
    QLabel *underField = nullptr;
    const QVariantMap row = rowToSave(&refusal, &underField);
    // A message of an earlier save no longer holds.
    for (QLabel *l : { m_qtyError, m_netError, m_hargaError })
        l->hide();
    // A number that cannot be read is explained under its own field. The remaining refusals, such
    // as a missing name or product, have no such label and appear as a warning.
    if (underField) {
        NumberFields::show(underField, { std::nullopt, refusal });
        return;
    }
    if (!refusal.isEmpty()) {
        AwesomeHelper::warning(this, refusal);
        return;
    }
    // The same empty test as in the constructor decides between insert and update. Anything thrown
    // by the write is caught, and its text can be read only while the handler is active.
    try {
        if (m_existing.isEmpty())
            PromoBeliTebusHelper::repo().insertRule(row);
        else
            PromoBeliTebusHelper::repo().updateRule(m_existing.value(key("id")).toLongLong(), row);
    } catch (...) {
        AwesomeHelper::error(this, QStringLiteral("Gagal menyimpan: ") + errorText(std::current_exception()));
        return;
    }
    // Reached only after a successful write; the accepted signal makes the page reload its list,
    // and the form then deletes itself.
    accept();
}

// One picker serves both buttons; the flag sets the title and, on a click, which product is
// replaced. Products are read once per opening, and the search then filters that copy in memory.
void PromoRuleFormDialog::pick(bool trigger)
{
    const Rows produk = AppRegistry::current()->get<BaseProdukRepository>().getProduk(5000);
    auto *picker = new QDialog(this);
    picker->setObjectName(QStringLiteral("promoProdukPicker"));
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->setWindowTitle(trigger ? QStringLiteral("Produk trigger") : QStringLiteral("Produk hadiah"));
    auto *column = new QVBoxLayout(picker);
    column->addWidget(auth_ui::heading(picker->windowTitle(), picker, 1.1));
    auto *search = new QLineEdit(picker);
    search->setObjectName(QStringLiteral("promoProdukCari"));
    search->setPlaceholderText(QStringLiteral("Cari produk"));
    search->addAction(Icons::icon(QStringLiteral("search"), QColor(0x75, 0x75, 0x75), 20), QLineEdit::LeadingPosition);
    column->addWidget(search);
    auto *list = new QListWidget(picker);
    list->setObjectName(QStringLiteral("promoProdukList"));
    list->setMinimumSize(400, 400);
    column->addWidget(list);
    // Called once with an empty text for the full list and then on each change of the search
    // field. It keeps its own copy of the products, because the function has returned long before
    // the user types.
    auto fillList = [list, produk](const QString &text) {
        list->clear();
        const QString q = text.toLower();
        for (int i = 0; i < produk.size(); ++i) {
            const QVariant n = produk[i].value(key("nama"));
            // Matches part of the name, ignoring case; an empty search keeps all. A product
            // without a name is shown as a dash but matches as empty text, so it drops out as soon
            // as something is typed.
            if (!q.isEmpty() && !n.toString().toLower().contains(q))
                continue;
            auto *item = new QListWidgetItem((n.isNull() ? QStringLiteral("-") : n.toString())
                + QStringLiteral("\nID: ") + produk[i].value(key("id")).toString());
            // Stores the position in the full product list, as the row in the widget shifts with
            // the filter. With Kopi, Teh and Gula, searching "gu" puts Gula in row 0, but its
            // stored index is 2.
            item->setData(Qt::UserRole, i);
            list->addItem(item);
        }
    };
    fillList({});
    connect(search, &QLineEdit::textChanged, picker, fillList);
    QPointer<PromoRuleFormDialog> self(this);
    connect(list, &QListWidget::itemClicked, picker, [self, picker, produk, trigger](QListWidgetItem *item) {
        // The product is copied out before the picker closes, as the item belongs to the picker's
        // list.
        const QVariantMap p = produk.value(item->data(Qt::UserRole).toInt());
        picker->accept();
        if (!self)
            return;
        // Goes through the setters rather than the members, so the button text and the example
        // follow the choice.
        if (trigger)
            self->setTriggerProduct(p);
        else
            self->setRewardProduct(p);
    });
    picker->open();
}
