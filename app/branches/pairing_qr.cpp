#include "pairing_qr.h"

#include <QPainter>
#include <zint.h>

QImage pairingQrImage(const QString &payload, int size)
{
    zint_symbol *symbol = ZBarcode_Create();
    symbol->symbology = BARCODE_QRCODE;
    symbol->input_mode = UNICODE_MODE;
    symbol->option_1 = 2; // error correction M: a phone camera reads it off a screen
    const QByteArray utf8 = payload.toUtf8();
    const int err
        = ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char *>(utf8.constData()), int(utf8.size()));
    QImage image;
    if (err < ZINT_ERROR && symbol->width > 0) {
        const int n = symbol->width;
        const int quiet = 4;
        image = QImage(size, size, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, false);
        const double module = double(size) / (n + 2 * quiet);
        for (int row = 0; row < symbol->rows; ++row) {
            for (int col = 0; col < n; ++col) {
                if (!((symbol->encoded_data[row][col >> 3] >> (col & 7)) & 1))
                    continue;
                const QPointF a((col + quiet) * module, (row + quiet) * module);
                p.fillRect(QRectF(a, QSizeF(module, module)), Qt::black);
            }
        }
    }
    ZBarcode_Delete(symbol);
    return image;
}
