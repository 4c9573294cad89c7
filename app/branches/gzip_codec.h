#pragma once

#include <QByteArray>
#include <functional>

class QIODevice;

// gzip through zlib: the branch upload compresses the database file, the head
// office inflates what it downloads without trusting its size.
namespace GzipCodec {

// True when the bytes begin with the gzip magic 0x1F 0x8B.
bool looksGzip(const QByteArray &head);

// The whole input as one gzip member (compression level 1 to 9, 6 = zlib's
// default). Throws DbError when zlib fails.
QByteArray compress(const QByteArray &data, int level = 6);
// The same from `in` to `out`, a block at a time; `step` hears the bytes read
// so far and may throw to stop. Returns the bytes written. Throws DbError when
// zlib, the read or the write fails.
qint64 compress(QIODevice &in, QIODevice &out, int level = 6, const std::function<void(qint64 read)> &step = {});

enum class InflateResult {
    Ok,
    Corrupt, // not gzip, damaged or cut short
    TooLarge, // the output would pass the limit: nothing past it is written
    WriteFailed,
};

// Inflates every gzip member read from `in` into `out`, refusing output beyond
// `maxOutput` bytes (a small file may unpack to gigabytes).
InflateResult inflate(QIODevice &in, QIODevice &out, qint64 maxOutput);

// Inflates without writing anything, to learn the output's size before any
// byte of it goes to disk. Once the first `headBytes` bytes are known,
// `limitOf(head)` may lower the limit; a negative answer stops at once with
// Corrupt (the output is not what it should be).
struct Measured {
    InflateResult result = InflateResult::Corrupt;
    qint64 size = 0;
    QByteArray head;
};
Measured measure(
    QIODevice &in, qint64 maxOutput, qsizetype headBytes, const std::function<qint64(const QByteArray &)> &limitOf);

} // namespace GzipCodec
