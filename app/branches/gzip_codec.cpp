/*
 * Streams gzip data between QIODevices through fixed buffers, and can inflate without storing the
 * output to learn its size and first bytes. Compression reports trouble by throwing DbError,
 * whereas inflation returns an `InflateResult`. `measure` runs the same `inflate` into a counting
 * sink and translates the sink's refused writes into results of its own. Each function reads from
 * the device's current position and none rewinds it, so the caller must seek back between
 * measuring and inflating the same input.
 */
#include "gzip_codec.h"

#include "database/db_error.h"

#include <QBuffer>
#include <QIODevice>
#include <zlib.h>

namespace GzipCodec {

bool looksGzip(const QByteArray &head)
{
    // The casts matter where char is signed: 0x8B would read as -117 and never match. The length
    // is tested first, as at() needs a valid index.
    return head.size() >= 2 && quint8(head.at(0)) == 0x1F && quint8(head.at(1)) == 0x8B;
}

// Returns the number of compressed bytes written, not of input read. Both devices must already be
// open, and a throw leaves `out` with whatever was written so far.
qint64 compress(QIODevice &in, QIODevice &out, int level, const std::function<void(qint64)> &step)
{
    z_stream zs {};
    // 15 + 16: a gzip header and trailer around the deflate stream.
    if (deflateInit2(&zs, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw DbError(QStringLiteral("Kompresi gzip gagal dimulai"));
    // zlib's state is freed on every way out, a throw of `step` included.
    struct End {
        z_stream &zs;
        ~End() { deflateEnd(&zs); }
    } end { zs };
    // Blocks of the input, so memory stays the same whatever its size.
    constexpr qint64 chunk = 256 * 1024;
    QByteArray input(chunk, Qt::Uninitialized);
    char output[64 * 1024];
    qint64 read = 0;
    qint64 written = 0;
    int rc = Z_OK;
    do {
        const qint64 got = in.read(input.data(), chunk);
        if (got < 0)
            throw DbError(QStringLiteral("File tidak dapat dibaca: ") + in.errorString());
        read += got;
        zs.next_in = reinterpret_cast<Bytef *>(input.data());
        zs.avail_in = uInt(got);
        // A read of 0 counts as the end of input, so an empty source still yields a complete gzip
        // stream. atEnd() lets the last block finish in the same pass; without Z_FINISH deflate
        // would never return Z_STREAM_END and the outer loop would not stop.
        const int flush = got == 0 || in.atEnd() ? Z_FINISH : Z_NO_FLUSH;
        // A full output buffer means deflate may hold more for the same input. If a block yields
        // 150 KiB, the passes give 64, 64 and 22 KiB, and the last leaves room, which ends the
        // loop.
        do {
            zs.next_out = reinterpret_cast<Bytef *>(output);
            zs.avail_out = sizeof output;
            rc = deflate(&zs, flush);
            if (rc == Z_STREAM_ERROR)
                throw DbError(QStringLiteral("Kompresi gzip gagal"));
            const qint64 produced = qint64(sizeof output - zs.avail_out);
            if (produced > 0 && out.write(output, produced) != produced)
                throw DbError(QStringLiteral("File tidak dapat ditulis: ") + out.errorString());
            written += produced;
        } while (zs.avail_out == 0);
        // Reports input bytes consumed, which can be set against the source's size, and only after
        // the output of that block has been written. Throwing from here cancels the compression.
        if (step)
            step(read);
    } while (rc != Z_STREAM_END);
    return written;
}

QByteArray compress(const QByteArray &data, int level)
{
    QBuffer in;
    in.setData(data);
    in.open(QIODevice::ReadOnly);
    QByteArray compressed;
    QBuffer out(&compressed);
    out.open(QIODevice::WriteOnly);
    compress(in, out, level);
    return compressed;
}

// Output is written as it is produced, so any result but Ok can leave a partial file that the
// caller has to discard.
InflateResult inflate(QIODevice &in, QIODevice &out, qint64 maxOutput)
{
    z_stream zs {};
    if (inflateInit2(&zs, 15 + 16) != Z_OK)
        return InflateResult::Corrupt;
    qint64 written = 0;
    bool ended = false; // the member read last reached its trailer
    bool any = false;
    InflateResult result = InflateResult::Ok;
    char input[64 * 1024];
    char output[64 * 1024];
    while (result == InflateResult::Ok) {
        const qint64 got = in.read(input, sizeof input);
        if (got < 0)
            result = InflateResult::Corrupt;
        if (got <= 0)
            break;
        any = true;
        zs.next_in = reinterpret_cast<Bytef *>(input);
        zs.avail_in = uInt(got);
        // Goes on while the output buffer was filled, since more may be waiting, or while input
        // remains after a finished member.
        do {
            // The reset keeps the input position, so decoding resumes at the byte after the
            // trailer. Bytes there that do not form a gzip member make the result Corrupt. If a
            // block ends exactly at a trailer, `ended` stays true and the reset waits for the next
            // block.
            if (ended && zs.avail_in > 0) {
                // Another gzip member follows the one that ended.
                inflateReset(&zs);
                ended = false;
            }
            zs.next_out = reinterpret_cast<Bytef *>(output);
            zs.avail_out = sizeof output;
            // The leading :: picks zlib's function over this namespace's own. Z_BUF_ERROR is
            // accepted because it only means that no progress was possible, for example when the
            // previous pass filled the output exactly and no input was left.
            const int rc = ::inflate(&zs, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
                result = InflateResult::Corrupt;
                break;
            }
            const qint64 produced = qint64(sizeof output - zs.avail_out);
            // Checked before writing, so `out` never receives more than `maxOutput`. With a limit
            // of 100000, a first 65536 bytes pass and a further 40000 would make 105536, which
            // stops with only the first part written.
            if (written + produced > maxOutput) {
                result = InflateResult::TooLarge;
                break;
            }
            if (produced > 0 && out.write(output, produced) != produced) {
                result = InflateResult::WriteFailed;
                break;
            }
            written += produced;
            if (rc == Z_STREAM_END)
                ended = true;
        } while (zs.avail_out == 0 || (ended && zs.avail_in > 0));
    }
    // Failures in the loops break instead of returning, so that zlib's state is released here for
    // all of them.
    inflateEnd(&zs);
    if (result == InflateResult::Ok && (!any || !ended))
        return InflateResult::Corrupt; // empty, or cut short before its trailer
    return result;
}

namespace {

// Counts what it is given and keeps only its first bytes.
class MeasuringSink : public QIODevice {
public:
    MeasuringSink(qint64 limit, qsizetype headBytes, const std::function<qint64(const QByteArray &)> &limitOf)
        : m_limit(limit)
        , m_headBytes(headBytes)
        , m_limitOf(limitOf)
    {
        open(QIODevice::WriteOnly);
    }

    qint64 size() const override { return m_size; }
    QByteArray head() const { return m_head; }
    bool refused() const { return m_refused; }
    bool overLimit() const { return m_overLimit; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override
    {
        // The head may fill over several writes. `m_limitOf` is asked once, when it is complete,
        // and this block is not entered again after that.
        if (m_head.size() < m_headBytes) {
            m_head.append(data, qsizetype(std::min<qint64>(length, m_headBytes - m_head.size())));
            if (m_head.size() >= m_headBytes && m_limitOf) {
                const qint64 limit = m_limitOf(m_head);
                if (limit < 0) {
                    m_refused = true;
                    return -1;
                }
                // The minimum means that the head can tighten the caller's limit but never raise
                // it.
                m_limit = std::min(m_limit, limit);
            }
        }
        // A length equal to the limit is accepted. Returning -1 makes `inflate` stop with
        // WriteFailed, and the rejected block is not counted in `m_size`.
        if (m_size + length > m_limit) {
            m_overLimit = true;
            return -1;
        }
        m_size += length;
        return length;
    }

private:
    qint64 m_limit;
    qsizetype m_headBytes;
    std::function<qint64(const QByteArray &)> m_limitOf;
    QByteArray m_head;
    qint64 m_size = 0;
    bool m_refused = false;
    bool m_overLimit = false;
};

} // namespace

Measured measure(
    QIODevice &in, qint64 maxOutput, qsizetype headBytes, const std::function<qint64(const QByteArray &)> &limitOf)
{
    MeasuringSink sink(maxOutput, headBytes, limitOf);
    Measured m;
    m.result = inflate(in, sink, maxOutput);
    // The sink has no disk to fail on, so WriteFailed means that it turned the data down: Corrupt
    // if the head was rejected, TooLarge if the limit derived from the head was passed.
    if (m.result == InflateResult::WriteFailed)
        m.result = sink.refused() ? InflateResult::Corrupt : InflateResult::TooLarge;
    // Output shorter than the head: its limit was never asked.
    if (m.result == InflateResult::Ok && sink.head().size() < headBytes && limitOf && limitOf(sink.head()) < 0)
        m.result = InflateResult::Corrupt;
    // Holds only the bytes accepted before a stop, so it is the full inflated size only when the
    // result is Ok.
    m.size = sink.size();
    m.head = sink.head();
    return m;
}

} // namespace GzipCodec
