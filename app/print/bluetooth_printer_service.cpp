/*
 * Answers for Bluetooth as absent: availability is constantly false, and connecting ignores the
 * address and throws the user-facing text.
 */
#include "bluetooth_printer_service.h"

#include "print_values.h"

bool BluetoothPrinterService::isAvailable()
{
    return false;
}

QString BluetoothPrinterService::unavailableText()
{
    return QStringLiteral("Bluetooth tidak tersedia di perangkat ini");
}

void BluetoothPrinterService::connect(const QString &address)
{
    Q_UNUSED(address);
    throw PrintError(unavailableText());
}
