#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class BarcodeScanner;
class QLineEdit;
class QLabel;
class QVariantAnimation;

// "Scan Barcode": asks for one code. The first code read wins: the camera's,
// or a line typed or sent by a keyboard-wedge scanner and ended by Enter.
// Back or Escape closes it without a code.
class ScannerPage : public QWidget {
    Q_OBJECT

public:
    using Done = std::function<void(const std::optional<QString> &code)>;

    explicit ScannerPage(QWidget *parent = nullptr);
    ~ScannerPage() override;

    // Pushes a scanner page on the navigator of `from`; `done` runs once,
    // with the code or with nothing when the user went back.
    static ScannerPage *open(QWidget *from, Done done);

    bool isHandled() const { return m_handled; }

signals:
    // Once per page: the accepted code, or nothing.
    void finished(const std::optional<QString> &code);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void accept(const QString &code);
    void cancel();
    void close(const std::optional<QString> &code);

    std::unique_ptr<BarcodeScanner> m_scanner;
    QVariantAnimation *m_laserAnim = nullptr;
    QWidget *m_view = nullptr;
    QLabel *m_cameraError = nullptr;
    QLineEdit *m_input = nullptr;
    bool m_handled = false;
    bool m_finished = false;
};
