#pragma once

#include <QByteArray>
#include <QString>

// USB printers: this platform has no USB transport, so both operations
// answer false.
class UsbPrinterService {
public:
    UsbPrinterService() = delete;

    static bool printRaw(const QString &address, const QByteArray &bytes);
    static bool requestUsbPermission(const QString &address);
};
