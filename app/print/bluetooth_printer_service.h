#pragma once

#include <QList>
#include <QString>

#include "printer_device.h"

// Bluetooth printers: this platform has no Bluetooth facility. Connecting
// throws (the caller reports the printer as not connected) and a scan finds
// nothing.
class BluetoothPrinterService {
public:
    BluetoothPrinterService() = delete;

    static bool isAvailable();
    // Throws PrintError with `unavailableText()`.
    static void connect(const QString &address);
    static QList<PrinterDevice> scan();
    static QString unavailableText();
};
