/*
 * Stubs that ignore their arguments: nothing is sent and no permission is asked.
 */
#include "usb_printer_service.h"

bool UsbPrinterService::printRaw(const QString &address, const QByteArray &bytes)
{
    Q_UNUSED(address);
    Q_UNUSED(bytes);
    return false;
}

bool UsbPrinterService::requestUsbPermission(const QString &address)
{
    Q_UNUSED(address);
    return false;
}
