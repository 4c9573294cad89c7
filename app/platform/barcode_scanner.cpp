#include "barcode_scanner.h"

namespace {

// This platform has no camera decoder.
class NoCameraScanner : public BarcodeScanner {
public:
    using BarcodeScanner::BarcodeScanner;

    // Emits before start() returns, so listeners must be connected first.
    void start() override { emit failed(errorText()); }
    void stop() override { }
    void toggleTorch() override { }
    bool isRunning() const override { return false; }
    QString errorText() const override { return QStringLiteral("Kamera tidak tersedia di perangkat ini."); }
};

BarcodeScanner::Factory &factory()
{
    static BarcodeScanner::Factory f;
    return f;
}

} // namespace

BarcodeScanner::BarcodeScanner(QList<Format> formats, QObject *parent)
    : QObject(parent)
    , m_formats(std::move(formats))
{
}

std::unique_ptr<BarcodeScanner> BarcodeScanner::create(const QList<Format> &formats)
{
    if (factory()) {
        // A factory may return null; the caller then still gets a usable object from the line
        // below.
        if (auto made = factory()(formats))
            return made;
    }
    return std::make_unique<NoCameraScanner>(formats);
}

void BarcodeScanner::setFactory(Factory f)
{
    factory() = std::move(f);
}

void BarcodeScanner::report(const QList<Barcode> &codes)
{
    QList<Barcode> kept;
    for (const Barcode &c : codes) {
        if (m_formats.contains(c.format))
            kept.append(c);
    }
    // Nothing is emitted when no code is left, so detected() never carries an empty list from
    // here.
    if (!kept.isEmpty())
        emit detected(kept);
}
