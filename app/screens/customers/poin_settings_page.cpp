/*
 * Shows the loyalty-point rules as cards and writes the user's changes back through
 * PointsRuleEngine::repo(). With permission, the constructor calls loadRules(), which fills
 * m_rules, and rebuild() then draws one card per entry; without it the refusal page stays in
 * front. A card's switch leads to toggleRule() and its edit button to showEditDialog(), and both
 * reload the list after a successful write, so the cards follow the stored rows rather than the
 * clicks. The dialog builds a form to suit the rule's trigger type and a closure that checks the
 * typed values when the user saves. The helpers at the top convert between stored numbers, JSON
 * settings and field text.
 */
#include "poin_settings_page.h"

#include "database/db_error.h"
#include "formats/rupiah.h"
#include "formats/text_key.h"
#include "formats/typed_number.h"
#include "helpers/points_rule_engine.h"
#include "repositories/base/base_poin_repository.h"
#include "screens/cash/cash_ui.h"
#include "services/permission_service.h"
#include "widgets/auth_ui.h"
#include "widgets/awesome_helper.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/number_fields.h"
#include "widgets/page_back.h"
#include "widgets/screen_guard.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Each pair is the key kept in the rule's "days" list and the label on the tick box, in the order
// the boxes appear. A changed key would leave rules stored under the old one with that box
// unticked, while the old key would still sit in TickOrder and be saved again. The list is a
// static local, so the returned reference stays valid while callers loop over it.
const QList<std::pair<QString, QString>> &weekdays()
{
    static const QList<std::pair<QString, QString>> days { { QStringLiteral("monday"), QStringLiteral("Senin") },
        { QStringLiteral("tuesday"), QStringLiteral("Selasa") },
        { QStringLiteral("wednesday"), QStringLiteral("Rabu") },
        { QStringLiteral("thursday"), QStringLiteral("Kamis") }, { QStringLiteral("friday"), QStringLiteral("Jumat") },
        { QStringLiteral("saturday"), QStringLiteral("Sabtu") },
        { QStringLiteral("sunday"), QStringLiteral("Minggu") } };
    return days;
}

// The number is what a rule stores in its "levels" list; the text is only the label. The dialog
// compares levels as decimal strings ("2") because TickOrder holds strings.
const QList<std::pair<int, QString>> &levels()
{
    static const QList<std::pair<int, QString>> l { { 1, QStringLiteral("Level 1 (Regular)") },
        { 2, QStringLiteral("Level 2 (Silver)") }, { 3, QStringLiteral("Level 3 (Gold)") } };
    return l;
}

// Text that is not JSON, or JSON that is not an object, gives an empty object rather than an
// error. The form then opens with its defaults: amounts at 0, hours at 0 and 24, no day or level
// ticked.
QJsonObject configOf(const QVariantMap &rule)
{
    return QJsonDocument::fromJson(rule.value(key("trigger_config")).toString().toUtf8()).object();
}

// A configuration number (JSON keeps no integer type of its own).
QString configNumber(const QJsonValue &v, const QString &missing)
{
    if (!v.isDouble())
        return missing;
    const double d = v.toDouble();
    // Whole values go through qint64 to lose the decimal part: 8.0 gives "8", 8.5 gives "8.5". The
    // 1e15 limit keeps the cast within range and within the whole numbers a double holds exactly;
    // anything larger is written with 15 significant digits instead.
    return d == std::floor(d) && std::abs(d) < 1e15 ? QString::number(qint64(d)) : QString::number(d, 'g', 15);
}

// A stored amount as the live rupiah field shows it ("10.000").
QString amountText(double v)
{
    // Infinity and NaN are shown as 0, so the formatter gets a finite number.
    return Rupiah::number(std::isfinite(v) ? v : 0);
}

QString amountText(const QJsonValue &v)
{
    // A JSON number alone counts: a missing key, a null or a number stored as a string ("10000")
    // shows as 0. The inner call passes a double and so picks the overload above, not this one
    // again.
    return amountText(v.isDouble() ? v.toDouble() : 0);
}

// Points typed into a digits-only field: a whole value shows without ".0".
QString pointsText(const QVariant &value)
{
    return TypedNumber::quantityText(value.toDouble());
}

// Hours of the day (digits only): an empty field gives `fallback`; a number
// beyond any hour gives -1, which the range check refuses.
qint64 hourOf(const QString &text, qint64 fallback)
{
    if (text.trimmed().isEmpty())
        return fallback;
    const TypedNumber::Reading r = TypedNumber::settingNumber(text);
    // The limit is tested before the cast, so a very long number cannot overflow qint64. Text that
    // does not read gives -1 as well. "24" comes back as 24 and "25" as -1; whether 24 is allowed
    // for the field in question is left to the caller.
    return r.ok() && *r.value <= 24 ? qint64(*r.value) : -1;
}

// Points and multipliers: a decimal with either sign ("1,5" and "1.5"), 0
// when it does not read, which the checks refuse.
double realOf(const QString &text)
{
    return TypedNumber::settingNumber(text).valueOr(0);
}

enum class Input {
    Amount, // the live rupiah field, its message line under it
    Digits, // whole numbers that are no amount
    Free,
};

// Borrowed pointers to widgets the dialog owns, so a Field may be copied into a closure that runs
// while the dialog lives. Call amount() on Input::Amount fields only: field() sets the error label
// for no other kind, and a default Field has no edit at all.
struct Field {
    QLineEdit *edit = nullptr;
    QLabel *error = nullptr; // amounts only
    // The amount read by the rupiah rule; a refusal shows under the field.
    TypedNumber::Reading amount() const
    {
        const TypedNumber::Reading r = TypedNumber::rupiah(edit->text());
        NumberFields::show(error, r);
        return r;
    }
};

// Appends a label, an edit and, for amounts, a message line to the given layout. The layout is
// passed apart from the dialog because the hour fields go into side-by-side columns that are not
// yet attached to it; the widgets get the dialog as parent directly.
Field field(QDialog *dialog, QVBoxLayout *column, const QString &objectName, const QString &label, const QString &hint,
    const QString &text, Input input)
{
    column->addWidget(new QLabel(label, dialog));
    Field f;
    // The text is set before the amount or digits helper is attached, so callers hand it over
    // already in display form, such as "10.000" from amountText().
    f.edit = new QLineEdit(text, dialog);
    f.edit->setObjectName(objectName);
    f.edit->setPlaceholderText(hint);
    f.edit->setMinimumHeight(34);
    column->addWidget(f.edit);
    if (input == Input::Amount) {
        f.error = NumberFields::amountField(f.edit, dialog);
        column->addWidget(f.error);
    } else if (input == Input::Digits) {
        NumberFields::digitsOnly(f.edit);
    }
    return f;
}

// Ticked entries in the order they were ticked: the stored ones first.
class TickOrder {
public:
    explicit TickOrder(QStringList start)
        : m_order(std::move(start))
    {
    }
    void set(const QString &key, bool on)
    {
        // Removing first keeps an entry from appearing twice and sends a re-ticked one to the end:
        // with monday, friday stored, unticking and ticking monday gives friday, monday.
        m_order.removeAll(key);
        if (on)
            m_order << key;
    }
    const QStringList &order() const { return m_order; }

private:
    QStringList m_order;
};

} // namespace

// Builds both pages of the stack whatever the permission: the refusal is added first and gets
// index 0, the rule list second and gets index 1. The setCurrentIndex() calls at the end rely on
// that order. loadRules() has to come last, since rebuild() uses m_empty, m_cards and the info
// box.
PoinSettingsPage::PoinSettingsPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("poinSettingsPage"));
    auth_ui::fillBackground(this, LiveTheme::background());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(cash_ui::pageBar(
        QStringLiteral("Pengaturan Poin"), QStringLiteral("poinSettingsBack"), this, LiveTheme::primary()));
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("poinSettingsStack"));

    auto *denied = new QWidget(m_stack);
    denied->setObjectName(QStringLiteral("poinTidakAdaIzin"));
    auto *deniedColumn = new QVBoxLayout(denied);
    deniedColumn->setContentsMargins(24, 24, 24, 24);
    deniedColumn->addStretch(1);
    deniedColumn->addWidget(
        PageBack::refusalNotice(QStringLiteral("Anda tidak memiliki izin untuk mengelola aturan poin"), denied));
    deniedColumn->addStretch(1);
    m_stack->addWidget(denied);

    auto *scroll = new QScrollArea(m_stack);
    scroll->setObjectName(QStringLiteral("poinRulesScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(16, 16, 16, 16);
    bodyColumn->setSpacing(12);
    m_empty = new QLabel(QStringLiteral("Tidak ada rules tersedia"), body);
    m_empty->setObjectName(QStringLiteral("poinRulesKosong"));
    m_empty->setAlignment(Qt::AlignCenter);
    bodyColumn->addWidget(m_empty);
    auto *info = new QFrame(body);
    info->setObjectName(QStringLiteral("poinRulesInfo"));
    info->setStyleSheet(QStringLiteral("QFrame#poinRulesInfo{background:#e3f2fd;border-radius:10px;}"));
    auto *infoLine = new QHBoxLayout(info);
    auto *infoIcon = new QLabel(info);
    infoIcon->setPixmap(Icons::pixmap(QStringLiteral("info"), QColor(0x15, 0x65, 0xc0), 28));
    infoLine->addWidget(infoIcon, 0, Qt::AlignTop);
    auto *infoTexts = new QVBoxLayout;
    auto *infoTitle = new QLabel(QStringLiteral("Aturan Pemberian Poin"), info);
    QFont bold = infoTitle->font();
    bold.setBold(true);
    infoTitle->setFont(bold);
    infoTexts->addWidget(infoTitle);
    // No sale gives points by itself: an active rule is the shop's own
    // reckoning, the points go on by hand.
    auto *infoText = new QLabel(QStringLiteral("Aktifkan aturan dan edit parameter sesuai kebutuhan toko Anda. "
                                               "Poin tidak ditambahkan otomatis saat penjualan: tambahkan poin "
                                               "pelanggan lewat \"Tambah Poin\" di halaman pelanggan."),
        info);
    infoText->setObjectName(QStringLiteral("poinRulesInfoText"));
    infoText->setWordWrap(true);
    infoTexts->addWidget(infoText);
    infoLine->addLayout(infoTexts, 1);
    bodyColumn->addWidget(info);
    m_cards = new QVBoxLayout;
    m_cards->setSpacing(12);
    bodyColumn->addLayout(m_cards);
    bodyColumn->addStretch(1);
    scroll->setWidget(body);
    m_stack->addWidget(scroll);
    column->addWidget(m_stack, 1);

    // Permission is read once, when the page is built, and kept in m_hasPermission. A later change
    // of rights shows up only on a newly built page.
    m_hasPermission = PermissionService::hasPermission(QStringLiteral("poin"), QStringLiteral("manage_rules"));
    if (m_hasPermission) {
        m_stack->setCurrentIndex(1);
        loadRules();
    } else {
        m_stack->setCurrentIndex(0);
    }
}

QString PoinSettingsPage::numberText(const QVariant &value)
{
    // The variant's type decides, not its value: a double 2 becomes "2.0" while an integer 2 stays
    // "2". A missing value gives an empty string.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return TypedNumber::pointDecimalText(value.toDouble());
    return value.toString();
}

QString PoinSettingsPage::rewardLabel(const QVariantMap &rule)
{
    const QString type = rule.value(key("reward_type")).toString();
    const QVariant value = rule.value(key("reward_value"));
    // The fraction is cut, not rounded, so a stored 2.9 reads "2 poin". The "(kelipatan)" suffix
    // needs is_cumulative to be exactly 1; a missing flag converts to 0 and adds nothing.
    if (type == QLatin1String("FIXED_POINTS"))
        return QString::number(qint64(std::trunc(value.toDouble()))) + QStringLiteral(" poin")
            + (rule.value(key("is_cumulative")).toInt() == 1 ? QStringLiteral(" (kelipatan)") : QString());
    if (type == QLatin1String("MULTIPLIER"))
        return numberText(value) + QStringLiteral("x poin");
    if (type == QLatin1String("PERCENTAGE"))
        return numberText(value) + QStringLiteral("% dari belanja");
    // An unknown reward type has no summary; its card still gets the label, with empty text.
    return {};
}

void PoinSettingsPage::loadRules()
{
    try {
        // If the query throws, the assignment does not happen and m_rules keeps the rows of the
        // last successful load. rebuild() then draws those again, or the empty notice if nothing
        // was ever loaded.
        m_rules = PointsRuleEngine::repo().getAllRules();
    } catch (const std::exception &e) {
        qWarning().noquote() << "Error loading rules:" << errorText(e);
    }
    rebuild();
}

// Throws away all cards and creates them anew from m_rules, so card widgets must not be kept
// across a reload. The empty notice and the info box are opposites: exactly one of them is set
// visible.
void PoinSettingsPage::rebuild()
{
    while (QLayoutItem *item = m_cards->takeAt(0)) {
        // Deleting a layout item does not delete its widget, so the card is released separately.
        // deleteLater() waits for the event loop, which keeps a card alive until any handler still
        // running on it has returned.
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    m_empty->setVisible(m_rules.isEmpty());
    // Looked up by object name and used without a null check, so this name has to match the one
    // set in the constructor.
    findChild<QFrame *>(QStringLiteral("poinRulesInfo"))->setVisible(!m_rules.isEmpty());
    for (const QVariantMap &rule : std::as_const(m_rules))
        m_cards->addWidget(ruleCard(rule));
}

// Returns a card without a parent; adding it to m_cards in rebuild() gives it one. The rule's id
// is appended to the object names of the card and its main parts, which keeps them distinct
// between cards.
QWidget *PoinSettingsPage::ruleCard(const QVariantMap &rule)
{
    const qint64 id = rule.value(key("id")).toLongLong();
    const bool active = rule.value(key("is_active")).toInt() == 1;
    const QString suffix = QString::number(id);
    const QString trigger = rule.value(key("trigger_type")).toString();
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("poinRule_") + suffix);
    // The selector names this one card because QLabel and the divider are QFrames too: a plain
    // "QFrame" rule would put the border around them as well. The object name must therefore be
    // set before this string is built.
    card->setStyleSheet(QStringLiteral("QFrame#%1{background:white;border:%2;border-radius:12px;}")
                            .arg(card->objectName(),
                                active ? QStringLiteral("2px solid ") + LiveTheme::primary().name()
                                       : QStringLiteral("1px solid #e0e0e0")));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 8);
    auto *top = new QHBoxLayout;
    const QString iconName = trigger == QLatin1String("AMOUNT") ? QStringLiteral("payments")
        : trigger == QLatin1String("DAY")                       ? QStringLiteral("calendar_today")
        : trigger == QLatin1String("TIME")                      ? QStringLiteral("access_time")
        : trigger == QLatin1String("CUSTOMER_LEVEL")            ? QStringLiteral("workspace_premium")
                                                                : QStringLiteral("star");
    auto *icon = new QLabel(card);
    icon->setPixmap(Icons::pixmap(iconName, active ? LiveTheme::primary() : QColor(0x9e, 0x9e, 0x9e), 30));
    top->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    auto *titleLine = new QHBoxLayout;
    auto *title = new QLabel(rule.value(key("nama_rule")).toString(), card);
    title->setObjectName(QStringLiteral("poinRuleNama_") + suffix);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    titleLine->addWidget(title);
    // The badge depends on the row id alone, not on the rule's type or whether it is active.
    if (id == 1) {
        auto *badge = new QLabel(QStringLiteral("RECOMMENDED"), card);
        badge->setObjectName(QStringLiteral("poinRuleBadge"));
        badge->setStyleSheet(
            QStringLiteral("background:#2e7d32;color:white;border-radius:6px;padding:1px 6px;font-size:10px;"));
        titleLine->addWidget(badge);
    }
    titleLine->addStretch(1);
    texts->addLayout(titleLine);
    auto *desc = new QLabel(rule.value(key("deskripsi")).toString(), card);
    desc->setWordWrap(true);
    desc->setStyleSheet(QStringLiteral("color:#616161;"));
    texts->addWidget(desc);
    const QString type = rule.value(key("reward_type")).toString();
    const QString color = type == QLatin1String("FIXED_POINTS") ? QStringLiteral("#2e7d32")
        : type == QLatin1String("MULTIPLIER")                   ? QStringLiteral("#ef6c00")
        : type == QLatin1String("PERCENTAGE")                   ? QStringLiteral("#6a1b9a")
                                                                : QStringLiteral("#1565c0");
    auto *reward = new QLabel(rewardLabel(rule), card);
    reward->setObjectName(QStringLiteral("poinRuleReward_") + suffix);
    reward->setStyleSheet(
        QStringLiteral("QLabel{color:%1;background:%2;padding:2px 8px;border-radius:6px;}").arg(color, [&] {
            // The chip's background is its text colour at alpha 30 of 255, written as #AARRGGBB:
            // #2e7d32 becomes #1e2e7d32.
            QColor tint(color);
            tint.setAlpha(30);
            return tint.name(QColor::HexArgb);
        }()));
    texts->addWidget(reward, 0, Qt::AlignLeft);
    top->addLayout(texts, 1);
    auto *toggle = new QCheckBox(card);
    toggle->setObjectName(QStringLiteral("poinRuleAktif_") + suffix);
    toggle->setChecked(active);
    toggle->setCursor(Qt::PointingHandCursor);
    top->addWidget(toggle, 0, Qt::AlignTop);
    column->addLayout(top);
    auto *divider = new QFrame(card);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color:#eeeeee;"));
    column->addWidget(divider);
    auto *edit = new QPushButton(
        Icons::icon(QStringLiteral("edit"), LiveTheme::primary()), QStringLiteral("Edit Aturan"), card);
    edit->setObjectName(QStringLiteral("poinRuleEdit_") + suffix);
    edit->setFlat(true);
    edit->setCursor(Qt::PointingHandCursor);
    column->addWidget(edit, 0, Qt::AlignLeft);

    connect(toggle, &QCheckBox::clicked, this, ScreenGuard::slot(this, [this, id, toggle, active](bool on) {
        // The switch shows the stored state; only a reload moves it.
        toggle->setChecked(active);
        // The new state travels in `on`, as the box itself has already been set back. Setting it
        // back does not run this handler again, because clicked is not emitted by setChecked().
        // The write waits for the next event loop pass, so the click is fully handled before a
        // reload replaces the card.
        QTimer::singleShot(0, this, ScreenGuard::slot(this, [this, id, on] { toggleRule(id, on); }));
    }));
    // The rule is captured by value: a reload replaces m_rules, and a reference into it would
    // dangle.
    connect(edit, &QPushButton::clicked, this, ScreenGuard::slot(this, [this, rule] { showEditDialog(rule); }));
    return card;
}

void PoinSettingsPage::toggleRule(qint64 id, bool active)
{
    // On failure nothing is reloaded. The switch already shows the stored state again, so the
    // cards need no correction.
    if (!PointsRuleEngine::repo().toggleRule(id, active)) {
        AwesomeHelper::error(this, QStringLiteral("Gagal mengubah status rule"));
        return;
    }
    AwesomeHelper::success(this, active ? QStringLiteral("Rule diaktifkan") : QStringLiteral("Rule dinonaktifkan"));
    loadRules();
}

// Opens the form and returns at once; the work is finished later by the slot on the save button.
// Each trigger type has a branch that adds its fields and assigns `read`, which the save slot
// calls on every click, so refused input can be corrected and tried again in the same dialog.
void PoinSettingsPage::showEditDialog(const QVariantMap &rule)
{
    const QString trigger = rule.value(key("trigger_type")).toString();
    // A trigger type without a form leaves before the dialog is created. This check also makes the
    // final else below mean CUSTOMER_LEVEL; a new type needs both an entry here and its own
    // branch, or it would get the level form.
    if (trigger != QLatin1String("AMOUNT") && trigger != QLatin1String("DAY") && trigger != QLatin1String("TIME")
        && trigger != QLatin1String("CUSTOMER_LEVEL"))
        return;
    const qint64 id = rule.value(key("id")).toLongLong();
    const QJsonObject config = configOf(rule);
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("poinRuleDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMinimumWidth(380);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 16, 20, 16);
    column->addWidget(
        auth_ui::heading(QStringLiteral("Edit: ") + rule.value(key("nama_rule")).toString(), dialog, 1.1));

    // What "Simpan" stores, or a refusal: a toast, or the message already
    // shown under its field.
    struct Result {
        QString refusal;
        bool shownUnderField = false;
        QVariantMap config;
        double reward = 0;
        // Unset means the form has no such value, which differs from 0. `base` is filled for
        // cumulative AMOUNT rules, `minAmount` for AMOUNT and DAY; TIME and CUSTOMER_LEVEL leave
        // both unset.
        std::optional<double> base;
        std::optional<double> minAmount;
    };
    // A non-empty refusal is what marks a Result as failed, so pass only readings that did not
    // read. The flag keeps the save slot from repeating as a toast what the field's message line
    // already says.
    auto underField = [](const TypedNumber::Reading &reading) {
        Result r;
        r.refusal = reading.error;
        r.shownUnderField = true;
        return r;
    };
    // The closures capture by value because they run after this function has returned. What they
    // copy are widget pointers and the shared tick order, so they still see the text and ticks as
    // they are at the time of the click.
    std::function<Result()> read;
    if (trigger == QLatin1String("AMOUNT")) {
        const bool cumulative = rule.value(key("is_cumulative")).toInt() == 1;
        const Field min
            = field(dialog, column, QStringLiteral("poinRuleMinimal"), QStringLiteral("Minimal Belanja (Rp)"),
                QStringLiteral("e.g., 10000"), amountText(config.value(key("min_amount"))), Input::Amount);
        const Field points = field(dialog, column, QStringLiteral("poinRuleJumlah"), QStringLiteral("Jumlah Poin"),
            QStringLiteral("e.g., 1"), pointsText(rule.value(key("reward_value"))), Input::Digits);
        Field base;
        // The third field exists only for cumulative rules. Otherwise `base` stays a default Field
        // with a null edit, which is why every use of it below is tied to `cumulative`.
        if (cumulative) {
            const QVariant stored = rule.value(key("cumulative_base"));
            base = field(dialog, column, QStringLiteral("poinRuleKelipatan"), QStringLiteral("Kelipatan Setiap (Rp)"),
                QStringLiteral("e.g., 10000"), amountText(stored.isNull() ? 0.0 : stored.toDouble()), Input::Amount);
        }
        read = [min, points, base, cumulative, underField] {
            // Both amounts are read before either is judged, so each field's message line is
            // brought up to date by one click even when the first amount is refused. For a rule
            // that is not cumulative the base is a placeholder that is not looked at.
            const TypedNumber::Reading minRead = min.amount();
            const TypedNumber::Reading baseRead = cumulative ? base.amount() : TypedNumber::Reading { 0.0, {} };
            if (!minRead.ok())
                return underField(minRead);
            Result r;
            const double m = *minRead.value;
            r.reward = realOf(points.edit->text());
            // Checked before the base, so a zero minimum is reported first. Unreadable points
            // count as 0 through realOf() and are refused here too. A DAY rule, by contrast,
            // accepts a minimum of 0.
            if (m <= 0 || r.reward <= 0) {
                r.refusal = QStringLiteral("Nilai harus lebih dari 0");
                return r;
            }
            if (cumulative) {
                if (!baseRead.ok())
                    return underField(baseRead);
                if (*baseRead.value <= 0) {
                    r.refusal = QStringLiteral("Kelipatan harus lebih dari 0");
                    return r;
                }
                r.base = *baseRead.value;
            }
            // The minimum goes out twice, as an integer in the configuration and as a double in
            // minAmount. Typing "10.000", 1 point and a base of "10.000" gives min_amount 10000,
            // reward 1, base 10000 and minAmount 10000.
            r.config.insert(key("min_amount"), qint64(m));
            r.minAmount = m;
            return r;
        };
    } else if (trigger == QLatin1String("DAY")) {
        column->addWidget(new QLabel(QStringLiteral("Pilih Hari:"), dialog));
        QStringList stored;
        for (const QJsonValue &v : config.value(key("days")).toArray())
            stored << v.toString();
        // Shared between the tick box slots, which change it, and `read`, which saves it; the last
        // closure to go frees it. It starts with all stored entries, including one that has no
        // box.
        auto order = std::make_shared<TickOrder>(stored);
        for (const auto &[dayKey, label] : weekdays()) {
            auto *box = new QCheckBox(label, dialog);
            box->setObjectName(QStringLiteral("poinRuleHari_") + dayKey);
            // Set before the signal is connected; otherwise ticking the stored days here would
            // reorder them into week order.
            box->setChecked(stored.contains(dayKey));
            // A plain copy, because lambdas before C++20 cannot capture a structured binding.
            const QString k = dayKey;
            connect(box, &QCheckBox::toggled, dialog, [order, k](bool on) { order->set(k, on); });
            column->addWidget(box);
        }
        const Field min
            = field(dialog, column, QStringLiteral("poinRuleMinimal"), QStringLiteral("Minimal Belanja (Rp)"),
                QString(), amountText(config.value(key("min_amount"))), Input::Amount);
        const Field bonus = field(dialog, column, QStringLiteral("poinRuleJumlah"), QStringLiteral("Bonus Poin"),
            QString(), pointsText(rule.value(key("reward_value"))), Input::Digits);
        read = [order, min, bonus, underField] {
            // Read first so the message under the field is current, though it is judged last: a
            // missing day or a zero bonus is reported before a bad amount.
            const TypedNumber::Reading minRead = min.amount();
            Result r;
            if (order->order().isEmpty()) {
                r.refusal = QStringLiteral("Pilih minimal 1 hari");
                return r;
            }
            r.reward = realOf(bonus.edit->text());
            if (r.reward <= 0) {
                r.refusal = QStringLiteral("Bonus poin harus lebih dari 0");
                return r;
            }
            if (!minRead.ok())
                return underField(minRead);
            const double m = *minRead.value;
            // Days are saved in tick order, not week order: with friday stored, ticking monday
            // saves friday, monday.
            r.config.insert(key("days"), order->order());
            r.config.insert(key("min_amount"), qint64(m));
            r.minAmount = m;
            return r;
        };
    } else if (trigger == QLatin1String("TIME")) {
        auto *hours = new QHBoxLayout;
        auto *startColumn = new QVBoxLayout;
        auto *endColumn = new QVBoxLayout;
        // The defaults shown here match the fallbacks hourOf() uses on saving, 0 for the start and
        // 24 for the end. A stored start of 8 without an end shows 8 and 24, and clearing the end
        // field still saves 24.
        const Field start = field(dialog, startColumn, QStringLiteral("poinRuleJamMulai"), QStringLiteral("Jam Mulai"),
            QStringLiteral("0-23"), configNumber(config.value(key("hour_start")), QStringLiteral("0")), Input::Digits);
        const Field end = field(dialog, endColumn, QStringLiteral("poinRuleJamSelesai"), QStringLiteral("Jam Selesai"),
            QStringLiteral("0-23"), configNumber(config.value(key("hour_end")), QStringLiteral("24")), Input::Digits);
        hours->addLayout(startColumn);
        hours->addLayout(endColumn);
        column->addLayout(hours);
        const Field mult = field(dialog, column, QStringLiteral("poinRuleMultiplier"), QStringLiteral("Multiplier"),
            QStringLiteral("e.g., 2.0"), numberText(rule.value(key("reward_value"))), Input::Free);
        read = [start, end, mult] {
            Result r;
            const qint64 s = hourOf(start.edit->text(), 0);
            const qint64 e = hourOf(end.edit->text(), 24);
            // The start may be 0 to 23, while the end may also be 24, so that a rule can run to
            // the end of the day. This test must come before the comparison below: a start of -1,
            // meaning unreadable or too large, would otherwise pass as smaller than the end.
            if (s < 0 || s > 23 || e < 0 || e > 24) {
                r.refusal = QStringLiteral("Jam harus antara 0-23");
                return r;
            }
            // Equal hours are refused as an empty span, and so is a span over midnight: 8 to 24
            // passes, 22 to 2 does not.
            if (s >= e) {
                r.refusal = QStringLiteral("Jam selesai harus lebih besar dari jam mulai");
                return r;
            }
            r.reward = realOf(mult.edit->text());
            if (r.reward <= 0) {
                r.refusal = QStringLiteral("Multiplier harus lebih dari 0");
                return r;
            }
            r.config.insert(key("hour_start"), s);
            r.config.insert(key("hour_end"), e);
            // The form has no minimum field, so saving sets the configured minimum to 0 whatever
            // was stored before.
            r.config.insert(key("min_amount"), qint64(0));
            return r;
        };
    } else {
        column->addWidget(new QLabel(QStringLiteral("Pilih Level Customer:"), dialog));
        QStringList stored;
        // Levels become strings to fit TickOrder; an entry that is not a whole number turns into
        // "0", which matches no box.
        for (const QJsonValue &v : config.value(key("levels")).toArray())
            stored << QString::number(v.toInt());
        auto order = std::make_shared<TickOrder>(stored);
        for (const auto &[level, label] : levels()) {
            auto *box = new QCheckBox(label, dialog);
            const QString k = QString::number(level);
            box->setObjectName(QStringLiteral("poinRuleLevel_") + k);
            box->setChecked(stored.contains(k));
            connect(box, &QCheckBox::toggled, dialog, [order, k](bool on) { order->set(k, on); });
            column->addWidget(box);
        }
        const Field mult = field(dialog, column, QStringLiteral("poinRuleMultiplier"), QStringLiteral("Multiplier"),
            QStringLiteral("e.g., 1.5"), numberText(rule.value(key("reward_value"))), Input::Free);
        read = [order, mult] {
            Result r;
            if (order->order().isEmpty()) {
                r.refusal = QStringLiteral("Pilih minimal 1 level");
                return r;
            }
            r.reward = realOf(mult.edit->text());
            if (r.reward <= 0) {
                r.refusal = QStringLiteral("Multiplier harus lebih dari 0");
                return r;
            }
            QVariantList list;
            // Turns the ticked strings back into numbers, keeping tick order: "3", "1" becomes 3,
            // 1. An entry that matches no listed level is left out.
            for (const QString &ticked : order->order()) {
                for (const auto &[level, label] : levels()) {
                    if (QString::number(level) == ticked)
                        list << qint64(level);
                }
            }
            r.config.insert(key("levels"), list);
            r.config.insert(key("min_amount"), qint64(0));
            return r;
        };
    }

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Batal"), dialog);
    cancel->setObjectName(QStringLiteral("poinRuleBatal"));
    auto *save = new QPushButton(QStringLiteral("Simpan"), dialog);
    save->setObjectName(QStringLiteral("poinRuleSimpan"));
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QPointer<QDialog> guard(dialog);
    connect(save, &QPushButton::clicked, dialog, ScreenGuard::slot(this, [this, guard, read, id] {
        const Result r = read();
        // A refusal leaves the dialog open with the typed values. Its toast is shown on the
        // dialog, whereas the messages after the write go to the page because the dialog is
        // closing by then.
        if (!r.refusal.isEmpty()) {
            if (!r.shownUnderField)
                AwesomeHelper::error(guard, r.refusal);
            return;
        }
        const bool ok = PointsRuleEngine::repo().updateRuleConfig(id, r.config, r.reward, r.base, r.minAmount);
        // The dialog closes whether or not the update succeeded, and WA_DeleteOnClose then frees
        // it. Nothing after this point may use it; a failed update is reported on the page and the
        // list is not reloaded.
        guard->accept();
        if (!ok) {
            AwesomeHelper::error(this, QStringLiteral("Gagal update rule"));
            return;
        }
        AwesomeHelper::success(this, QStringLiteral("Rule berhasil diupdate"));
        loadRules();
    }));
    dialog->open();
}
