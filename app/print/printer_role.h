#pragma once

#include <QString>

// The three printers the till drives at once. The index picks the preference
// prefix of the printer's settings.
enum class PrinterRole { Cashier = 0, Kitchen = 1, Label = 2 };

namespace PrinterRoles {

QString prefix(PrinterRole role); // "printer_", "printer_kitchen_", "printer_label_"
QString defaultName(PrinterRole role); // "Cashier Printer", ...
QString name(PrinterRole role); // "cashier", "kitchen", "label"

} // namespace PrinterRoles

// Paper of a thermal printer: only the exact setting "80" is 80 mm.
enum class Paper { Mm58, Mm80 };

namespace Papers {

Paper fromSetting(const QString &value);
int charsPerLine(Paper paper); // 32 or 48
int widthDots(Paper paper); // 384 or 576
int logoWidth(Paper paper); // 150 or 280
QString name(Paper paper); // "58" or "80"

} // namespace Papers

// The printer preference keys that are not per role.
namespace PrinterKeys {

inline constexpr char paperSize[] = "printer_paper_size";
inline constexpr char kitchenPaperSize[] = "printer_kitchen_paper_size";
// The label printer's own width: choosing a label width never touches the
// receipt width.
inline constexpr char labelPaperSize[] = "label_paper_size";
inline constexpr char kitchenEnabled[] = "printer_kitchen_enabled";
inline constexpr char cetakRangkap[] = "printer_cetak_rangkap";
inline constexpr char formatRangkap[] = "printer_format_rangkap";
inline constexpr char jumlahCopyLengkap[] = "printer_jumlah_copy_lengkap";
inline constexpr char tampilkanBarcode[] = "printer_tampilkan_barcode";
inline constexpr char autoCut[] = "printer_auto_cut";
inline constexpr char cutMode[] = "printer_cut_mode";
inline constexpr int defaultPort = 9100;

} // namespace PrinterKeys

// One role's saved printer as the set-up page stored it.
struct SavedPrinter {
    QString address;
    QString name;
    QString type; // "tcp", "bluetooth" or "usb"
    int port = PrinterKeys::defaultPort;

    // Reads the four keys of the role, with their defaults.
    static SavedPrinter read(PrinterRole role);
    // The kind of an address saved without a type key.
    static QString derivedType(const QString &address);
};
