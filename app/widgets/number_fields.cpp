/*
 * Builds the message labels of number fields and limits what the fields take in. amountField pairs
 * the live rupiah formatter with a label from errorLabel, and show fills such a label from a
 * reading. refuseScans hangs a key filter on a field that tells a scanner's burst from typing by
 * the time between keys. Validator and filter are children of their field and go with it.
 */
#include "number_fields.h"

#include "widgets/currency_input_formatter.h"

#include "widgets/awesome_helper.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>

namespace NumberFields {

QLabel *errorLabel(const QString &objectName, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(objectName);
    l->setStyleSheet(QStringLiteral("color:#d32f2f;font-size:12px;"));
    l->setWordWrap(true);
    l->hide();
    return l;
}

bool show(QLabel *error, const TypedNumber::Reading &reading)
{
    if (error) {
        error->setText(reading.error);
        error->setVisible(!reading.ok());
    }
    return reading.ok();
}

QLabel *amountField(QLineEdit *field, QWidget *parent)
{
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    QLabel *error = errorLabel(field->objectName() + QStringLiteral("Error"), parent);
    CurrencyInputFormatter::attach(field, CurrencyInputFormatter::Input::DigitsOnly)->setErrorLabel(error);
    return error;
}

void digitsOnly(QLineEdit *field, int maxLength)
{
    if (!field)
        return;
    // The pattern also matches the empty text, so the field can be cleared.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field));
    if (maxLength > 0)
        field->setMaxLength(maxLength);
}

namespace {

// Keys of a scanner come within a few milliseconds of each other; a person
// types far slower. A code has at least eight characters (EAN-8).
constexpr qint64 kScanGapMs = 35;
constexpr int kScanChars = 8;

class ScanRefusal : public QObject {
public:
    ScanRefusal(QLineEdit *field, QLabel *error)
        : QObject(field)
        , m_field(field)
        , m_error(error)
    {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_field || event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Measured from the last printable key. Before the first key and after each Enter the
        // timer is invalid, so the next key counts as slow.
        const bool fast = m_last.isValid() && m_last.elapsed() <= kScanGapMs;
        if (enter) {
            // Eight keys 10 ms apart with Enter 10 ms later are a scan; seven keys, or an Enter 50
            // ms after the last, are not, and that Enter passes on.
            const bool scan = m_burst >= kScanChars && fast;
            m_burst = 0;
            m_last.invalidate();
            if (!scan)
                return false;
            m_field->setText(m_before);
            if (m_error) {
                m_error->setText(scanRefusedText());
                m_error->show();
            } else {
                AwesomeHelper::error(m_field, scanRefusedText());
            }
            return true;
        }
        if (!key->text().isEmpty() && key->text().at(0).isPrint()) {
            if (!fast) {
                // The filter runs before the field takes the key, so this is the text without the
                // burst's first character.
                m_before = m_field->text();
                m_burst = 0;
            }
            ++m_burst;
            m_last.start();
        }
        return false;
    }

private:
    QPointer<QLineEdit> m_field;
    // The label has a parent of its own and may be deleted before the field; the toast then takes
    // over.
    QPointer<QLabel> m_error;
    QElapsedTimer m_last;
    QString m_before;
    int m_burst = 0;
};

} // namespace

void refuseScans(QLineEdit *field, QLabel *error)
{
    if (field)
        new ScanRefusal(field, error);
}

QString scanRefusedText()
{
    return QStringLiteral("Kode barang tidak bisa dipindai di kolom ini. Pindai di kolom pencarian.");
}

} // namespace NumberFields
