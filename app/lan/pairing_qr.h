#pragma once

#include <QImage>
#include <QString>

// The pairing text drawn as a QR code: black modules on white with a quiet
// zone, `size` pixels square. A null image when the text cannot be encoded.
QImage pairingQrImage(const QString &text, int size);
