#pragma once

#include <QImage>
#include <QString>

// The QR code of a pairing payload: black modules on white, `size` pixels
// square with a quiet zone. A null image when the text cannot be encoded.
QImage pairingQrImage(const QString &payload, int size);
