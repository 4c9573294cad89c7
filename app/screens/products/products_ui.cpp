/*
 * Builds the small widgets that the product screens share: page bar, chip, money field and search
 * field. Each builder gives its widget the object name it is handed and leaves placing it to the
 * caller. A money field also gets a label and an event filter, both owned by the field, which keep
 * the prefix in place as the field changes size.
 */
#include "products_ui.h"

#include "widgets/auth_ui.h"
#include "widgets/currency_input_formatter.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/page_back.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// Keeps the "Rp " prefix centred in its field's height.
class PrefixKeeper : public QObject {
public:
    // The field is the parent, so the filter lives exactly as long as the field it watches.
    PrefixKeeper(QLineEdit *edit, QLabel *prefix)
        : QObject(edit)
        , m_prefix(prefix)
    {
        edit->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
            auto *edit = static_cast<QWidget *>(watched);
            // A field 40 high with a hint 16 high puts the label at y = 12.
            const QSize hint = m_prefix->sizeHint();
            m_prefix->setGeometry(8, (edit->height() - hint.height()) / 2, hint.width(), hint.height());
        }
        // False passes the event on, so the field still does its own resize and show handling.
        return false;
    }

private:
    QLabel *m_prefix;
};

} // namespace

namespace products_ui {

QFrame *pageBar(const QString &title, const QString &backName, QWidget *page, const QColor &background,
    const QColor &foreground, QLabel **titleLabel)
{
    QFrame *bar = auth_ui::topBar(title, background, foreground, page, titleLabel);
    QToolButton *back = auth_ui::barAction(QStringLiteral("arrow_back"), QStringLiteral("Kembali"), foreground, bar);
    back->setObjectName(backName);
    PageBack::attach(back, page);
    // Index 0 puts the button ahead of the title. The unchecked cast relies on topBar giving the
    // bar a horizontal layout.
    static_cast<QHBoxLayout *>(bar->layout())->insertWidget(0, back);
    return bar;
}

QPushButton *chip(const QString &objectName, const QString &text, bool checked, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(objectName);
    b->setCheckable(true);
    b->setChecked(checked);
    b->setCursor(Qt::PointingHandCursor);
    const QColor p = LiveTheme::primary();
    QColor light = p;
    light.setAlphaF(0.15f);
    // HexArgb keeps the alpha in the fill: 0.15 becomes a leading 26 in hex. The plain name()
    // would drop it and give a solid fill.
    b->setStyleSheet(QStringLiteral("QPushButton{background:#f1f1f1;color:#424242;border:1px solid #e0e0e0;"
                                    "border-radius:14px;padding:4px 12px;}"
                                    "QPushButton:checked{background:%1;color:%2;border:1px solid %2;"
                                    "font-weight:bold;}")
                         .arg(light.name(QColor::HexArgb), p.name()));
    return b;
}

// Set the field's object name before calling this, because the prefix label derives its own from
// it: "produkDenda" gives "produkDendaPrefix". The prefix is a separate label, so text() does not
// contain "Rp ".
void attachMoneyInput(QLineEdit *edit)
{
    CurrencyInputFormatter::attach(edit, CurrencyInputFormatter::Input::DigitsOnly);
    auto *prefix = new QLabel(QStringLiteral("Rp "), edit);
    prefix->setObjectName(edit->objectName() + QStringLiteral("Prefix"));
    prefix->setStyleSheet(QStringLiteral("color:#424242;background:transparent;"));
    // Without this margin the digits would be drawn underneath the label.
    edit->setTextMargins(prefix->sizeHint().width() + 4, 0, 0, 0);
    new PrefixKeeper(edit, prefix);
}

QLineEdit *searchField(const QString &objectName, const QString &hint, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setPlaceholderText(hint);
    edit->setMinimumHeight(40);
    edit->addAction(Icons::icon(QStringLiteral("search"), LiveTheme::primary()), QLineEdit::LeadingPosition);
    edit->setStyleSheet(QStringLiteral("QLineEdit{background:white;border:1px solid #e0e0e0;border-radius:10px;"
                                       "padding:0 8px;}"));
    return edit;
}

} // namespace products_ui
