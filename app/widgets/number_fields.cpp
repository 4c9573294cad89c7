#include "number_fields.h"

#include "widgets/currency_input_formatter.h"

#include <QLabel>
#include <QLineEdit>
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
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field));
    if (maxLength > 0)
        field->setMaxLength(maxLength);
}

} // namespace NumberFields
