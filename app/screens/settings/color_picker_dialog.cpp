#include "color_picker_dialog.h"

#include "settings_ui.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ColorPickerDialog::ColorPickerDialog(const QColor &start, QWidget *parent)
    : QDialog(parent)
    , m_picker(new QColorDialog(start, this))
{
    setObjectName(QStringLiteral("colorPickerDialog"));
    setWindowTitle(QStringLiteral("Pilih Warna"));
    setModal(true);
    m_picker->setObjectName(QStringLiteral("colorPicker"));
    m_picker->setWindowFlags(Qt::Widget);
    m_picker->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
    // Only the saturation-value area, the hue slider and the value fields:
    // the colour wells, their captions and the screen picker go (their
    // texts are Qt's own English ones).
    for (QWidget *w : m_picker->findChildren<QWidget *>()) {
        const QString cls = QString::fromLatin1(w->metaObject()->className());
        auto *label = qobject_cast<QLabel *>(w);
        if (qobject_cast<QPushButton *>(w) || cls.contains(QLatin1String("Well"))
            || (label && label->text().contains(QLatin1String("olors"))))
            w->hide();
    }
    auto *column = new QVBoxLayout(this);
    column->addWidget(m_picker);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Batal"), this);
    cancel->setObjectName(QStringLiteral("colorPickerCancel"));
    auto *pick = settings_ui::filledButton(
        QStringLiteral("colorPickerChoose"), QStringLiteral("Pilih"), QColor(0x21, 0x96, 0xF3), this);
    buttons->addWidget(cancel);
    buttons->addWidget(pick);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_pick = pick;
    // The picker is a dialog of its own inside this one: Enter in its value
    // fields would do nothing and Escape would hide it, leaving an empty box.
    m_picker->installEventFilter(this);
    connect(pick, &QPushButton::clicked, this, [this] {
        const QColor c = currentColor();
        accept();
        emit chosen(c);
    });
}

bool ColorPickerDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_picker && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_pick->click();
            return true;
        }
        if (key == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QColor ColorPickerDialog::currentColor() const
{
    QColor c = m_picker->currentColor();
    c.setAlpha(255);
    return c;
}

void ColorPickerDialog::setCurrentColor(const QColor &color)
{
    m_picker->setCurrentColor(color);
}
