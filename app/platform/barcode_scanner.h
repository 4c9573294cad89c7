#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// The camera barcode reader a scanner page drives. Platforms with a camera
// decoder provide one through setFactory(); without one, create() gives a
// reader whose camera never starts and that reports why, so the page can say
// so and fall back to typed or keyboard-wedge input.
class BarcodeScanner : public QObject {
    Q_OBJECT

public:
    enum class Format { Ean13, Code128, QrCode, Other };
    struct Barcode {
        QString text; // empty when the code carries none
        Format format = Format::Other;
    };
    using Factory = std::function<std::unique_ptr<BarcodeScanner>(const QList<Format> &formats)>;

    explicit BarcodeScanner(QList<Format> formats, QObject *parent = nullptr);

    // A reader for exactly these formats.
    static std::unique_ptr<BarcodeScanner> create(const QList<Format> &formats);
    // Replaces the platform's reader (an empty factory restores the default).
    static void setFactory(Factory factory);

    QList<Format> formats() const { return m_formats; }
    virtual void start() = 0;
    virtual void stop() = 0;
    // Switches the torch of a running camera that has one; otherwise nothing.
    virtual void toggleTorch() = 0;
    virtual bool isRunning() const = 0;
    // Why the camera is not running, or empty text.
    virtual QString errorText() const = 0;

    // Hands a detection on, without the codes of formats not asked for.
    void report(const QList<Barcode> &codes);

signals:
    void detected(const QList<BarcodeScanner::Barcode> &codes);
    void failed(const QString &error);

private:
    QList<Format> m_formats;
};
