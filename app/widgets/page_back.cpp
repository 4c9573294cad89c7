/*
 * Decides by the navigator's current screen whether a page can be left, and acts on that in each
 * way out. attach ties the arrow's visibility to the page's Show events and sends its click
 * through leaveAsked, which consults the LeaveQuestion stored on the page, if there is one, before
 * calling leave. askBeforeLeaving stores that question; fieldState gives a text from which a
 * caller can tell whether anything changed. turnBack either leaves a pushed page or swaps its
 * contents for refusalNotice.
 */
#include "page_back.h"

#include "widgets/app_navigator.h"
#include "widgets/awesome_helper.h"
#include "widgets/awesome_toast.h"
#include "widgets/icons.h"
#include "widgets/screen_guard.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QColor>
#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStringList>
#include <QVBoxLayout>

namespace {

// Shows the arrow whenever its page is shown, as the page's place says.
class ArrowPlace : public QObject {
public:
    ArrowPlace(QAbstractButton *back, QWidget *page)
        : QObject(page)
        , m_back(back)
    {
        page->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Asked again at each Show, since the same page may be pushed one time and stand in the
        // rail the next. The event itself is passed on.
        if (event->type() == QEvent::Show && m_back)
            m_back->setVisible(PageBack::pushed(static_cast<QWidget *>(watched)));
        return false;
    }

private:
    QPointer<QAbstractButton> m_back;
};

// What a page asks before its unstored changes are dropped. No meta-object of
// its own: found by its name.
class LeaveQuestion : public QObject {
public:
    LeaveQuestion(QWidget *page, std::function<bool()> unsaved)
        : QObject(page)
        , unsaved(std::move(unsaved))
    {
        setObjectName(name());
    }
    // The lookups cast whatever direct child bears this name to LeaveQuestion without a check, so
    // no other child of a page may use it.
    static QString name() { return QStringLiteral("pageBackLeaveQuestion"); }
    std::function<bool()> unsaved;
};

void leaveAsked(QWidget *page)
{
    auto *question
        = static_cast<LeaveQuestion *>(page->findChild<QObject *>(LeaveQuestion::name(), Qt::FindDirectChildrenOnly));
    // Without a question, with an empty function or with nothing unsaved, the page goes at once.
    if (!question || !question->unsaved || !question->unsaved()) {
        PageBack::leave(page);
        return;
    }
    // The answer comes through a callback, and the page may be deleted by then; the guarded
    // pointer turns null and nothing is left.
    QPointer<QWidget> guard(page);
    AwesomeHelper::confirm(page, QStringLiteral("Perubahan Belum Disimpan"),
        QStringLiteral("Perubahan di halaman ini belum disimpan. Keluar tanpa menyimpan?"), [guard](bool leave) {
            if (leave && guard)
                PageBack::leave(guard);
        });
}

} // namespace

namespace PageBack {

bool pushed(const QWidget *page)
{
    const AppNavigator *nav = AppNavigator::of(page);
    return nav && nav->currentScreen() == page;
}

void attach(QAbstractButton *back, QWidget *page)
{
    // Hidden until the page's next Show event tells where it stands.
    back->hide();
    new ArrowPlace(back, page);
    QObject::connect(back, &QAbstractButton::clicked, page, ScreenGuard::slot(page, [page] { leaveAsked(page); }));
}

void leave(QWidget *page)
{
    // pop names no page, so the check comes first: if another screen has become current, for
    // example while the question was open, that one must not be taken off.
    if (AppNavigator *nav = AppNavigator::of(page); nav && nav->currentScreen() == page)
        nav->pop();
}

void askBeforeLeaving(QWidget *page, std::function<bool()> unsaved)
{
    // A second call replaces the function in the existing object, so a page has one question and
    // the latest one counts.
    if (auto *question
        = static_cast<LeaveQuestion *>(page->findChild<QObject *>(LeaveQuestion::name(), Qt::FindDirectChildrenOnly)))
        question->unsaved = std::move(unsaved);
    else
        new LeaveQuestion(page, std::move(unsaved));
}

// Joins the values kind by kind with the control character 0x1f, which keeps "ab" and "c" apart
// from "a" and "bc". A line edit "Budi" and a ticked box give "Budi", the separator, "1". Adding
// or removing a field changes the text too, so compare only states taken with the same set of
// fields.
QString fieldState(const QWidget *page)
{
    QStringList parts;
    for (const QLineEdit *e : page->findChildren<QLineEdit *>()) {
        // A combo box's own editor is read through the combo box.
        if (!qobject_cast<QComboBox *>(e->parentWidget()) && !qobject_cast<QAbstractSpinBox *>(e->parentWidget()))
            parts << e->text();
    }
    for (const QPlainTextEdit *e : page->findChildren<QPlainTextEdit *>())
        parts << e->toPlainText();
    for (const QAbstractButton *b : page->findChildren<QAbstractButton *>()) {
        if (b->isCheckable())
            parts << (b->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // The index tells apart entries with the same text; the text catches what was typed into an
    // editable box.
    for (const QComboBox *c : page->findChildren<QComboBox *>())
        parts << QString::number(c->currentIndex()) + c->currentText();
    for (const QAbstractSpinBox *sb : page->findChildren<QAbstractSpinBox *>())
        parts << sb->text();
    return parts.join(QChar(0x1f));
}

void turnBack(QWidget *page, const QString &refusal)
{
    if (pushed(page)) {
        leave(page);
        return;
    }
    // Every part of the page goes: hidden and disabled, so no button or
    // shortcut of it is left to use.
    for (QWidget *child : page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // A toast telling the refusal floats over a page shown on its own.
        if (child->isWindow() || qobject_cast<AwesomeToast *>(child))
            continue;
        child->setEnabled(false);
        child->hide();
    }
    // Created after the loop, which would otherwise hide and disable it along with the page's
    // other children.
    auto *notice = new QWidget(page);
    notice->setObjectName(QStringLiteral("pageRefusal"));
    auto *column = new QVBoxLayout(notice);
    column->setContentsMargins(24, 24, 24, 24);
    column->addStretch();
    column->addWidget(refusalNotice(refusal, notice));
    column->addStretch();
    // A box layout lets the notice take the spare room through its stretch; without any layout it
    // is laid over the page's present rectangle.
    if (auto *box = qobject_cast<QBoxLayout *>(page->layout()))
        box->addWidget(notice, 1);
    else if (QLayout *layout = page->layout())
        layout->addWidget(notice);
    else
        notice->setGeometry(page->rect());
    // A child added to a page that is already visible stays hidden until it is shown.
    notice->show();
}

QWidget *refusalNotice(const QString &refusal, QWidget *parent)
{
    auto *notice = new QWidget(parent);
    auto *lock = new QLabel(notice);
    lock->setObjectName(QStringLiteral("accessDeniedIcon"));
    lock->setAlignment(Qt::AlignCenter);
    lock->setPixmap(Icons::pixmap(QStringLiteral("lock"), QColor(0xFB, 0x8C, 0x00), 56));

    auto *title = new QLabel(QStringLiteral("Akses ditolak"), notice);
    title->setObjectName(QStringLiteral("accessDeniedTitle"));
    title->setAlignment(Qt::AlignCenter);
    QFont f = title->font();
    f.setBold(true);
    // Scaled from the inherited font, so 10 points become 14.
    f.setPointSizeF(f.pointSizeF() * 1.4);
    title->setFont(f);

    auto *text = new QLabel(refusal, notice);
    text->setObjectName(QStringLiteral("accessDeniedText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: #757575;"));

    auto *layout = new QVBoxLayout(notice);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(lock);
    layout->addWidget(title);
    layout->addWidget(text);
    return notice;
}

} // namespace PageBack
