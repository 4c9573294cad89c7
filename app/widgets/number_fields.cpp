#include "number_fields.h"

#include <QLabel>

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

} // namespace NumberFields
