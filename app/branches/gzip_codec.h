#pragma once

#include <QByteArray>

class QIODevice;

// gzip through zlib: the branch upload compresses the database file, the head
// office inflates what it downloads without trusting its size.
namespace GzipCodec {

// True when the bytes begin with the gzip magic 0x1F 0x8B.
bool looksGzip(const QByteArray &head);

// The whole input as one gzip member (compression level 1 to 9, 6 = zlib's
// default). Throws DbError when zlib fails.
QByteArray compress(const QByteArray &data, int level = 6);

enum class InflateResult {
    Ok,
    Corrupt, // not gzip, damaged or cut short
    TooLarge, // the output would pass the limit: nothing past it is written
    WriteFailed,
};

// Inflates every gzip member read from `in` into `out`, refusing output beyond
// `maxOutput` bytes (a small file may unpack to gigabytes).
InflateResult inflate(QIODevice &in, QIODevice &out, qint64 maxOutput);

} // namespace GzipCodec
