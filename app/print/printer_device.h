#pragma once

#include <QString>

// A printer as the connection manager knows it.
struct PrinterDevice {
    enum class Kind { Tcp, Bluetooth };

    QString id; // address + ":" + port for TCP, the address for Bluetooth
    QString name;
    Kind kind = Kind::Tcp;
    QString address;
    quint16 port = 0; // TCP only

    static PrinterDevice tcp(const QString &name, const QString &address, quint16 port)
    {
        return PrinterDevice { address + u':' + QString::number(port), name, Kind::Tcp, address, port };
    }
    static PrinterDevice bluetooth(const QString &name, const QString &address)
    {
        return PrinterDevice { address, name, Kind::Bluetooth, address, 0 };
    }

    bool operator==(const PrinterDevice &) const = default;
};
