/*
 * Builds the widgets shared by the settings pages and runs their yes/no questions. Builders parent
 * what they create to the widget passed in, so Qt's object tree owns it. The stored engine choice
 * steers two paths: whether the per-PC note appears, and whether a local-file action runs at once
 * or waits for an answer. Questions are asynchronous: the dialog is opened, control returns to the
 * caller, and the callback runs once the dialog finishes.
 */
#include "settings_ui.h"

#include "database/db_error.h"
#include "services/app_registry.h"
#include "settings/shop_wide_preferences.h"
#include "widgets/auth_ui.h"
#include "widgets/awesome_helper.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/number_fields.h"
#include "widgets/page_back.h"
#include "widgets/screen_guard.h"

#include <QCheckBox>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace settings_ui {

// The bar is a child of `page` but is not put in any layout here; the caller has to place it.
QFrame *pageBar(const QString &title, const QString &backName, QWidget *page)
{
    QFrame *bar = auth_ui::topBar(title, LiveTheme::primary(), Qt::white, page);
    auto *back = new QToolButton(bar);
    back->setObjectName(backName);
    back->setIcon(Icons::icon(QStringLiteral("arrow_back"), Qt::white));
    back->setIconSize(QSize(24, 24));
    back->setToolTip(QStringLiteral("Kembali"));
    back->setAutoRaise(true);
    back->setCursor(Qt::PointingHandCursor);
    PageBack::attach(back, page);
    // Relies on the top bar's layout being a QHBoxLayout, since the static cast checks nothing.
    // Index 0 puts the button ahead of whatever the bar already holds.
    static_cast<QHBoxLayout *>(bar->layout())->insertWidget(0, back);
    return bar;
}

QVBoxLayout *card(const QString &objectName, const QString &title, QVBoxLayout *into, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(objectName);
    // The `#name` selector keeps the border and background on this frame; a bare QFrame rule would
    // also style the labels inside, because QLabel derives from QFrame.
    frame->setStyleSheet(
        QStringLiteral("QFrame#%1{background:white;border:1px solid #e0e0e0;border-radius:12px;}").arg(objectName));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    if (!title.isEmpty()) {
        auto *heading = new QLabel(title, frame);
        heading->setObjectName(objectName + QStringLiteral("Title"));
        QFont f = heading->font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() * 1.1);
        heading->setFont(f);
        // The colour is written into the style sheet as text, so this heading keeps the primary
        // colour of the moment it was built.
        heading->setStyleSheet(QStringLiteral("color:%1;").arg(LiveTheme::primary().name()));
        column->addWidget(heading);
    }
    // The column belongs to the frame, so callers can go on filling it after the card has been
    // placed.
    into->addWidget(frame);
    return column;
}

QWidget *row(const QString &title, const QString &subtitle, QWidget *trailing, QWidget *parent)
{
    auto *w = new QWidget(parent);
    auto *line = new QHBoxLayout(w);
    line->setContentsMargins(0, 4, 0, 4);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *t = new QLabel(title, w);
    QFont f = t->font();
    f.setBold(true);
    t->setFont(f);
    t->setWordWrap(true);
    texts->addWidget(t);
    if (!subtitle.isEmpty()) {
        auto *s = new QLabel(subtitle, w);
        s->setWordWrap(true);
        s->setStyleSheet(QStringLiteral("color:#757575;"));
        texts->addWidget(s);
    }
    // Stretch 1 gives the texts all the spare width, which pushes `trailing` to the end and lets
    // long titles wrap.
    line->addLayout(texts, 1);
    if (trailing) {
        // The row takes over ownership of `trailing`, whatever parent it was created with.
        trailing->setParent(w);
        line->addWidget(trailing, 0, Qt::AlignVCenter);
    }
    return w;
}

namespace {

// A switch: a rounded track with a round knob at the end of its state.
class Toggle : public QCheckBox {
public:
    using QCheckBox::QCheckBox;
    QSize sizeHint() const override { return QSize(44, 24); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // The whole widget reacts to a click, because the style's own indicator area would not match
    // the track painted below.
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // At the fixed 44x24 size the track is 40x16, starting at (2, 4), with end radius 8.
        const QRectF track(2, 4, width() - 4, height() - 8);
        const QColor on = LiveTheme::primary();
        p.setPen(Qt::NoPen);
        p.setBrush(isChecked() ? on.lighter(150) : QColor(0xbd, 0xbd, 0xbd));
        p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
        const qreal d = height() - 4;
        // At 44x24 the knob is 20 wide: it spans x 1 to 21 when off and, from 44 - 20 - 1, x 23 to
        // 43 when on.
        const QRectF knob(isChecked() ? width() - d - 1 : 1, 2, d, d);
        p.setBrush(isChecked() ? on : QColor(0xfa, 0xfa, 0xfa));
        p.setPen(QPen(QColor(0, 0, 0, 40), 1));
        p.drawEllipse(knob);
        if (hasFocus()) {
            p.setPen(QPen(on, 1, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            // The half-pixel inset keeps the one-pixel focus line inside the widget, where it is
            // not clipped.
            p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0, height() / 2.0);
        }
    }
};

} // namespace

QCheckBox *toggle(const QString &objectName, QWidget *parent)
{
    auto *box = new Toggle(parent);
    box->setObjectName(objectName);
    box->setCursor(Qt::PointingHandCursor);
    // The painting follows the widget's size, so fixing it stops a layout from stretching the
    // toggle out of shape.
    box->setFixedSize(box->sizeHint());
    return box;
}

QLabel *fieldError(const QString &objectName, QWidget *parent)
{
    return NumberFields::errorLabel(objectName, parent);
}

QPushButton *filledButton(const QString &objectName, const QString &text, const QColor &color, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(objectName);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(40);
    // The disabled rule is needed because the coloured background would otherwise also apply to a
    // disabled button. `name()` gives #rrggbb, so any alpha in `color` is dropped.
    b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:8px;"
                                    "padding:0 16px;font-weight:bold;}QPushButton:disabled{background:#bdbdbd;}")
                         .arg(color.name()));
    return b;
}

bool serverEngineChosen()
{
    // An exact, case-sensitive match; any other stored value counts as the local file.
    return AppRegistry::storedEngine() == QLatin1String("mysql");
}

void addPerPcNote(QVBoxLayout *into, const QString &what, const QString &onServer, QWidget *parent)
{
    if (!serverEngineChosen())
        return;
    QString text = what
        + QStringLiteral(" disimpan di PC ini saja, tidak di server toko. Atur sama di setiap PC toko agar "
                         "semua kasir menghitung sama.");
    // `what` and `onServer` each begin a sentence, so both should be passed as subjects without a
    // final full stop.
    if (!onServer.isEmpty())
        text += u' ' + onServer + QStringLiteral(" disimpan di server toko, sama untuk semua PC.");
    auto *note = new QLabel(text, parent);
    note->setObjectName(QStringLiteral("perPcNote"));
    note->setWordWrap(true);
    note->setStyleSheet(
        QStringLiteral("padding:10px;border-radius:8px;background:#fff8e1;color:#5d4037;border:1px solid #ffe082;"));
    into->addWidget(note);
}

// Failure ends here: it is logged and shown, and the function returns normally, so a page can read
// its values next either way. Only exceptions derived from std::exception are caught.
void refreshShopWide(QWidget *page)
{
    try {
        ShopWidePreferences::refresh();
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("Pengaturan toko dari server gagal dimuat: ") + errorText(e);
        AwesomeHelper::error(page,
            QStringLiteral("Pajak dan biaya layanan dari server toko gagal dimuat: ") + errorText(e)
                + QStringLiteral(". Yang tampil adalah nilai terakhir di PC ini."));
    }
}

void whenLocalFileConfirmed(QWidget *page, const QString &what, std::function<void()> action)
{
    // The empty notice selects the common sentence built from `what`.
    whenLocalFileConfirmed(page, what, QString(), std::move(action));
}

// With the local engine the action has finished when this returns; with the server engine it runs
// later, or not at all after "Batal". Code that depends on the result therefore belongs inside
// `action`, which must not be empty because it is called unchecked.
void whenLocalFileConfirmed(QWidget *page, const QString &what, const QString &notice, std::function<void()> action)
{
    if (!serverEngineChosen()) {
        action();
        return;
    }
    QuestionDialog::ask(page, QStringLiteral("localFileNotice"), QStringLiteral("Mode MySQL Aktif"),
        !notice.isEmpty() ? notice
                          : what
                + QStringLiteral(" hanya berlaku untuk database lokal SQLite (zorvo.db) di komputer ini. Data di "
                                 "server MySQL tidak akan diubah. Lanjutkan?"),
        QStringLiteral("Batal"), QStringLiteral("Lanjutkan"), [action](bool yes) {
            if (yes)
                action();
        });
}

} // namespace settings_ui

QuestionDialog::QuestionDialog(const QString &objectName, const QString &title, const QString &text, const QString &no,
    const QString &yes, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(title);
    setModal(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    auto *head = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setPixmap(Icons::pixmap(QStringLiteral("warning"), QColor(0xF5, 0x7C, 0x00), 28));
    head->addWidget(icon);
    auto *t = new QLabel(title, this);
    t->setObjectName(objectName + QStringLiteral("Title"));
    QFont f = t->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    t->setFont(f);
    t->setWordWrap(true);
    head->addWidget(t, 1);
    column->addLayout(head);
    auto *body = new QLabel(text, this);
    body->setObjectName(objectName + QStringLiteral("Text"));
    body->setWordWrap(true);
    body->setMinimumWidth(380);
    column->addWidget(body);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(no, this);
    cancel->setObjectName(objectName + QStringLiteral("No"));
    cancel->setFlat(true);
    cancel->setCursor(Qt::PointingHandCursor);
    auto *ok = settings_ui::filledButton(objectName + QStringLiteral("Yes"), yes, QColor(0xD3, 0x2F, 0x2F), this);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    column->addLayout(buttons);
    // Kept so that ask() can still insert the option after construction.
    m_column = column;
    // Both buttons go through accept() or reject(), which end in done(), so the answer is sent
    // from one place.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

// Escape and closing the window reach this override too, through reject(). The base call comes
// first, so the dialog is already hidden when the answer goes out and a handler can open another
// one. Deletion on close is deferred to the event loop, which keeps the members valid here.
void QuestionDialog::done(int result)
{
    QDialog::done(result);
    if (m_sent)
        return;
    // Set before the signal, so a handler that causes another done() cannot produce a second
    // answer.
    m_sent = true;
    emit answered(result == QDialog::Accepted);
}

QuestionDialog *QuestionDialog::ask(QWidget *context, const QString &objectName, const QString &title,
    const QString &text, const QString &no, const QString &yes, const QString &optionName, const QString &option,
    std::function<void(bool yes, bool ticked)> onAnswer)
{
    // The parent is the context's top-level window, so the dialog blocks and centres on that and
    // not on an inner widget. The returned pointer is only usable until the dialog closes, as it
    // then deletes itself.
    auto *dialog = new QuestionDialog(objectName, title, text, no, yes, context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Above the row of buttons, which is the last item; before the dialog
    // opens, so it is sized with it.
    dialog->m_option = new QCheckBox(option, dialog);
    dialog->m_option->setObjectName(optionName);
    // The column holds heading, text and buttons, so count() is 3 and index 2 lands between text
    // and buttons.
    dialog->m_column->insertWidget(dialog->m_column->count() - 1, dialog->m_option);
    // The callback reads the tick through a guarded pointer; if the box were already gone, the
    // choice would count as unticked.
    QPointer<QCheckBox> box(dialog->m_option);
    // With `context` as receiver Qt drops the connection when that widget is destroyed, so no
    // answer reaches a page that is gone. Without one, the dialog itself is the receiver.
    QObject::connect(dialog, &QuestionDialog::answered, context ? context : dialog,
        ScreenGuard::slot(context, [onAnswer, box](bool yes) {
            if (onAnswer)
                onAnswer(yes, box && box->isChecked());
        }));
    // open() does not block, so the connection has to exist before it.
    dialog->open();
    return dialog;
}

// Follows the same life cycle as the overload with an option: self-deleting, tied to `context`,
// and returning before the user has answered.
QuestionDialog *QuestionDialog::ask(QWidget *context, const QString &objectName, const QString &title,
    const QString &text, const QString &no, const QString &yes, std::function<void(bool)> onAnswer)
{
    auto *dialog = new QuestionDialog(objectName, title, text, no, yes, context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(
        dialog, &QuestionDialog::answered, context ? context : dialog, ScreenGuard::slot(context, [onAnswer](bool yes) {
            if (onAnswer)
                onAnswer(yes);
        }));
    dialog->open();
    return dialog;
}
