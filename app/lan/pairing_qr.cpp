/*
 * Has zint encode the text's UTF-8 bytes into a module grid, then paints the dark modules scaled
 * to the requested square.
 */
#include "pairing_qr.h"

#include <QPainter>

#include <zint.h>

QImage pairingQrImage(const QString &text, int size)
{
    zint_symbol *symbol = ZBarcode_Create();
    if (!symbol)
        return {};
    symbol->symbology = BARCODE_QRCODE;
    symbol->input_mode = UNICODE_MODE;
    symbol->option_1 = 2; // error correction M: a phone camera reads it off a screen
    const QByteArray utf8 = text.toUtf8();
    const int err
        = ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char *>(utf8.constData()), int(utf8.size()));
    QImage image;
    // Codes below ZINT_ERROR are warnings that still leave a usable symbol; on an error the image
    // stays null.
    if (err < ZINT_ERROR && symbol->width > 0) {
        const int modules = symbol->width;
        const int quiet = 4;
        const int total = modules + 2 * quiet;
        image = QImage(size, size, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, false);
        for (int row = 0; row < symbol->rows; ++row) {
            // Both edges come from the same formula, so neighbouring modules meet without gaps:
            // with size 300 and total 33, row 0 covers 36 to 45 and row 1 starts at 45.
            const int y0 = (row + quiet) * size / total;
            const int y1 = (row + quiet + 1) * size / total;
            for (int col = 0; col < modules; ++col) {
                // Modules are packed eight to a byte, lowest bit first: column 10 is bit 2 of byte
                // 1.
                if (!((symbol->encoded_data[row][col >> 3] >> (col & 7)) & 1))
                    continue;
                const int x0 = (col + quiet) * size / total;
                const int x1 = (col + quiet + 1) * size / total;
                p.fillRect(QRect(x0, y0, x1 - x0, y1 - y0), Qt::black);
            }
        }
    }
    ZBarcode_Delete(symbol);
    return image;
}
