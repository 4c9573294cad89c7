#pragma once

#include "printer_role.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

// What the printer set-up page stores and prints, without the page: the
// tabs and their roles, the LAN form's checks, the saved-printer keys of a
// role and the test page's bytes.
namespace PrinterSetup {

// Tab order of the page: cashier, label, kitchen.
PrinterRole roleOfTab(int tab);
// "Zorvo", "Label" or "Dapur".
QString roleWord(PrinterRole role);
// The paper-width key a tab edits: the label tab has its own width.
QString paperKey(PrinterRole role);

// Four decimal numbers 0..255 of at most three digits, separated by dots.
bool isValidIp(const QString &ip);
// The port typed: 9100 when empty or not a number.
int parsePort(const QString &text);
bool isValidPort(int port);

// Each writes and syncs its keys; false when the preference store failed.
bool saveTcp(PrinterRole role, const QString &ip, int port);
bool forget(PrinterRole role);
bool write(const QString &key, const QVariant &value);

// The connection form of a role's saved printer.
struct ConnectionFields {
    QString type; // "tcp", "bluetooth" or "usb"
    QString ip; // empty unless tcp
    QString port; // decimal digits
};
ConnectionFields connectionFields(PrinterRole role);

// The test page of a role. `kitchenPaper`, `autoCut` and `cutMode` are the
// page's options; the cashier's paper is the stored receipt width.
QByteArray testPrintBytes(PrinterRole role, const QString &kitchenPaper, bool autoCut, const QString &cutMode);

} // namespace PrinterSetup
