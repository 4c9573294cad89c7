#pragma once

#include <QList>
#include <QString>

#include "printer_device.h"

// Bluetooth printers: this build has no Bluetooth facility. Connecting to a
// printer stored as Bluetooth throws (the caller reports the printer as not
// connected).
class BluetoothPrinterService {
public:
    BluetoothPrinterService() = delete;

    static bool isAvailable();
    // Throws PrintError with `unavailableText()`.
    static void connect(const QString &address);
    static QString unavailableText();
};
