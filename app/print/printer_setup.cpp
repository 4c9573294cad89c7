/*
 * Reads, checks and stores what the printer set-up needs, and builds the bytes of a test print.
 * Keys are made from the same role prefixes that SavedPrinter::read uses, so what saveTcp writes
 * is what a later read finds. Checking and saving are separate steps: the save functions store
 * what they are given and report whether the settings reached storage.
 */
#include "printer_setup.h"

#include "escpos_builder.h"
#include "formats/typed_number.h"

#include <QRegularExpression>
#include <QSettings>

namespace PrinterSetup {

// The tabs are ordered differently from the enum: tab 1 is Label, whose enum value is 2, and tab 2
// is Kitchen, whose value is 1. A plain cast would swap them.
PrinterRole roleOfTab(int tab)
{
    switch (tab) {
    case 1:
        return PrinterRole::Label;
    case 2:
        return PrinterRole::Kitchen;
    default:
        return PrinterRole::Cashier;
    }
}

QString roleWord(PrinterRole role)
{
    switch (role) {
    case PrinterRole::Label:
        return QStringLiteral("Label");
    case PrinterRole::Kitchen:
        return QStringLiteral("Dapur");
    case PrinterRole::Cashier:
        break;
    }
    return QStringLiteral("Zorvo");
}

// The label key does not start with the label role's prefix, so these keys cannot be put together
// from prefix and suffix.
QString paperKey(PrinterRole role)
{
    switch (role) {
    case PrinterRole::Label:
        return QString::fromLatin1(PrinterKeys::labelPaperSize);
    case PrinterRole::Kitchen:
        return QString::fromLatin1(PrinterKeys::kitchenPaperSize);
    case PrinterRole::Cashier:
        break;
    }
    return QString::fromLatin1(PrinterKeys::paperSize);
}

// Accepts four dotted numbers from 0 to 255, so 256 fails and so does a host name. Leading zeros
// pass.
bool isValidIp(const QString &ip)
{
    static const QRegularExpression pattern(
        QStringLiteral("^((25[0-5]|2[0-4]\\d|[01]?\\d\\d?)\\.){3}(25[0-5]|2[0-4]\\d|[01]?\\d\\d?)$"));
    return pattern.match(ip).hasMatch();
}

int parsePort(const QString &text)
{
    // A count as a shop writes it: "9.100" is port 9100, never 9.
    const QString t = text.trimmed();
    const TypedNumber::Reading r = TypedNumber::count(t);
    // The cap of 1048576 keeps the conversion to int in range and is still above 65535, so
    // isValidPort rejects a huge entry.
    if (!t.isEmpty() && r.ok())
        return int(std::min<double>(*r.value, 1 << 20));
    // Gives isValidPort something to reject, while empty or unreadable text without a minus
    // becomes the default port.
    if (t.startsWith(u'-'))
        return -1;
    return PrinterKeys::defaultPort;
}

bool isValidPort(int port)
{
    return port >= 1 && port <= 65535;
}

namespace {

bool synced(QSettings &s)
{
    // setValue reports no failure itself; after sync the status shows whether the settings could
    // be written.
    s.sync();
    return s.status() == QSettings::NoError;
}

} // namespace

bool write(const QString &key, const QVariant &value)
{
    QSettings s;
    s.setValue(key, value);
    return synced(s);
}

// Stores address and port unchecked, so they should have passed isValidIp and isValidPort.
bool saveTcp(PrinterRole role, const QString &ip, int port)
{
    const QString p = PrinterRoles::prefix(role);
    QSettings s;
    s.setValue(p + QLatin1String("address"), ip);
    // The QString wrapper makes a finished string for QVariant, even where Qt's string builder
    // makes + return another type.
    s.setValue(p + QLatin1String("name"),
        QString(QStringLiteral("LAN/WiFi ") + roleWord(role) + QStringLiteral(" (") + ip + u')'));
    s.setValue(p + QLatin1String("type"), QStringLiteral("tcp"));
    s.setValue(p + QLatin1String("port"), port);
    return synced(s);
}

// Removes just the four connection keys, so the role's paper size stays. Reading the role
// afterwards gives an empty address and the defaults.
bool forget(PrinterRole role)
{
    const QString p = PrinterRoles::prefix(role);
    QSettings s;
    for (const char *key : { "address", "name", "type", "port" })
        s.remove(p + QLatin1String(key));
    return synced(s);
}

ConnectionFields connectionFields(PrinterRole role)
{
    const QString p = PrinterRoles::prefix(role);
    const QSettings s;
    const QString address = s.value(p + QLatin1String("address")).toString();
    const QVariant type = s.value(p + QLatin1String("type"));
    ConnectionFields f;
    // Network printers are the ones this build reaches: a role with nothing
    // saved starts on LAN / Wi-Fi, while a stored kind is shown as stored.
    if (type.isValid())
        f.type = type.toString();
    else
        f.type = address.isEmpty() ? QStringLiteral("tcp") : SavedPrinter::derivedType(address);
    bool ok = false;
    const int port = s.value(p + QLatin1String("port")).toInt(&ok);
    // The address goes into the IP field for a network printer only; for other kinds the field
    // stays empty and the port shows the default.
    if (f.type == QLatin1String("tcp")) {
        f.ip = address;
        f.port = QString::number(ok ? port : PrinterKeys::defaultPort);
    } else {
        f.port = QString::number(PrinterKeys::defaultPort);
    }
    return f;
}

// Kitchen paper and cut options come from the arguments, so they can be tried before saving, while
// address, type and receipt paper come from the settings.
QByteArray testPrintBytes(PrinterRole role, const QString &kitchenPaper, bool autoCut, const QString &cutMode)
{
    const QString p = PrinterRoles::prefix(role);
    const QSettings s;
    const QString address = s.value(p + QLatin1String("address"), QStringLiteral("?")).toString();
    const QString type = s.value(p + QLatin1String("type"), QStringLiteral("bluetooth")).toString().toUpper();
    // Each mode other than "partial" means a full cut.
    const auto cut
        = cutMode == QLatin1String("partial") ? EscPosBuilder::CutMode::Partial : EscPosBuilder::CutMode::Full;
    if (role == PrinterRole::Kitchen) {
        EscPosBuilder b(kitchenPaper == QLatin1String("80") ? Paper::Mm80 : Paper::Mm58);
        b.reset();
        b.text(QStringLiteral("TEST PRINT DAPUR OK\n") + type + QStringLiteral(": ") + address + u'\n', true,
            EscPosBuilder::Align::Center);
        b.feed(2);
        if (autoCut)
            b.cut(cut);
        return b.bytes();
    }
    // The receipt printer needs commands only to test its cutter. Without auto-cut it gets the
    // plain text below, as the label printer does in either case.
    if (role == PrinterRole::Cashier && autoCut) {
        const Paper paper
            = Papers::fromSetting(s.value(QLatin1String(PrinterKeys::paperSize), QStringLiteral("58")).toString());
        EscPosBuilder b(paper);
        b.reset();
        b.text(QStringLiteral("Test Print Zorvo OK\n") + type + QStringLiteral(": ") + address
                + QStringLiteral("\nAuto-Cut: Aktif (") + cutMode + QStringLiteral(")\n"),
            false, EscPosBuilder::Align::Center);
        b.feed(2);
        b.cut(cut);
        return b.bytes();
    }
    // No commands at all: the characters alone, one byte each.
    const QString text = (role == PrinterRole::Label ? QStringLiteral("Test Print Label OK\n")
                                                     : QStringLiteral("Test Print Zorvo OK\n"))
        + type + QStringLiteral(": ") + address + QStringLiteral("\n\n\n");
    QByteArray bytes;
    bytes.reserve(text.size());
    // The low byte is the Latin-1 code for characters up to U+00FF.
    for (const QChar c : text)
        bytes.append(char(c.unicode() & 0xFF));
    return bytes;
}

} // namespace PrinterSetup
