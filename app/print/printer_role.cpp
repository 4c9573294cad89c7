/*
 * Maps printer roles and paper sizes to setting keys, names and measures, and loads a role's saved
 * printer from QSettings. SavedPrinter::read builds its keys from the role's prefix, so changing a
 * prefix cuts off the settings already saved under it.
 */
#include "printer_role.h"

#include <QSettings>

namespace PrinterRoles {

QString prefix(PrinterRole role)
{
    const int index = int(role);
    if (index > 1)
        return QStringLiteral("printer_label_");
    if (index > 0)
        return QStringLiteral("printer_kitchen_");
    return QStringLiteral("printer_");
}

QString defaultName(PrinterRole role)
{
    switch (role) {
    case PrinterRole::Kitchen:
        return QStringLiteral("Kitchen Printer");
    case PrinterRole::Label:
        return QStringLiteral("Label Printer");
    case PrinterRole::Cashier:
        break;
    }
    return QStringLiteral("Cashier Printer");
}

QString name(PrinterRole role)
{
    switch (role) {
    case PrinterRole::Kitchen:
        return QStringLiteral("kitchen");
    case PrinterRole::Label:
        return QStringLiteral("label");
    case PrinterRole::Cashier:
        break;
    }
    return QStringLiteral("cashier");
}

} // namespace PrinterRoles

namespace Papers {

Paper fromSetting(const QString &value)
{
    return value == QLatin1String("80") ? Paper::Mm80 : Paper::Mm58;
}

// Agrees with widthDots at 12 dots per character: 32 × 12 = 384 and 48 × 12 = 576. Change both
// together.
int charsPerLine(Paper paper)
{
    return paper == Paper::Mm80 ? 48 : 32;
}

int widthDots(Paper paper)
{
    return paper == Paper::Mm80 ? 576 : 384;
}

int logoWidth(Paper paper)
{
    return paper == Paper::Mm80 ? 280 : 150;
}

QString name(Paper paper)
{
    return paper == Paper::Mm80 ? QStringLiteral("80") : QStringLiteral("58");
}

} // namespace Papers

// An empty address also counts as "bluetooth".
QString SavedPrinter::derivedType(const QString &address)
{
    return address.startsWith(QLatin1String("usb:")) ? QStringLiteral("usb") : QStringLiteral("bluetooth");
}

SavedPrinter SavedPrinter::read(PrinterRole role)
{
    const QString prefix = PrinterRoles::prefix(role);
    const QSettings s;
    SavedPrinter p;
    p.address = s.value(prefix + QLatin1String("address")).toString();
    p.name = s.value(prefix + QLatin1String("name"), PrinterRoles::defaultName(role)).toString();
    const QVariant type = s.value(prefix + QLatin1String("type"));
    // A type stored as an empty string is treated like a missing one and derived from the address.
    p.type = type.isValid() && !type.toString().isEmpty() ? type.toString() : derivedType(p.address);
    bool ok = false;
    const int port = s.value(prefix + QLatin1String("port")).toInt(&ok);
    // Text that is no number, 0 and 70000 all fall back to 9100, so the port read is within 1 to
    // 65535.
    p.port = ok && port > 0 && port <= 65535 ? port : PrinterKeys::defaultPort;
    return p;
}
