// Build tool: writes the program's icon (Icons::appIcon) as the Windows icon
// file the executable's resources carry, and as a PNG.
// Usage: make_app_icon <out.ico> <out.png>
#include "widgets/icons.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QtEndian>

#include <cstdio>

namespace {

// One ICO file holding PNG-compressed images (read by Windows Vista and later).
QByteArray icoFile(const QList<QByteArray> &pngs, const QList<int> &sizes)
{
    QByteArray out;
    auto put16 = [&out](quint16 v) { out.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto put32 = [&](quint32 v) {
        put16(quint16(v & 0xFFFF));
        put16(quint16(v >> 16));
    };
    put16(0); // reserved
    put16(1); // icon
    put16(quint16(pngs.size()));
    quint32 offset = 6 + 16 * quint32(pngs.size());
    for (int i = 0; i < pngs.size(); ++i) {
        const int s = sizes.at(i);
        out.append(char(s >= 256 ? 0 : s)).append(char(s >= 256 ? 0 : s));
        out.append(char(0)).append(char(0)); // no palette, reserved
        put16(1); // planes
        put16(32); // bits per pixel
        put32(quint32(pngs.at(i).size()));
        put32(offset);
        offset += quint32(pngs.at(i).size());
    }
    for (const QByteArray &png : pngs)
        out.append(png);
    return out;
}

QByteArray png(int size)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Icons::appIcon(size).toImage().convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG");
    return bytes;
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_app_icon <out.ico> <out.png>\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The window-class icon is 48 x 48; the others serve Explorer's views.
    const QList<int> sizes { 48, 16, 32, 256 };
    QList<QByteArray> pngs;
    for (int s : sizes)
        pngs << png(s);
    if (pngs.contains(QByteArray()) || !write(QString::fromLocal8Bit(argv[1]), icoFile(pngs, sizes))
        || !write(QString::fromLocal8Bit(argv[2]), pngs.first())) {
        std::fprintf(stderr, "make_app_icon: cannot write the icon\n");
        return 1;
    }
    return 0;
}
