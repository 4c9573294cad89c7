#pragma once

#include "print/printer_role.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QScrollArea;
class QTabBar;
class QVBoxLayout;

// The set-up page of the three printers, one tab per role (cashier, label,
// kitchen): connect over LAN/Wi-Fi, forget, test print, open the drawer, and
// the print options. Every choice is stored at once. Bluetooth and USB
// printers are not part of this build: their choice says so.
class PrinterPage : public QWidget {
    Q_OBJECT

public:
    explicit PrinterPage(QWidget *parent = nullptr);

    int activeTab() const { return m_activeTab; }
    QString connectionType() const { return m_connectionType; }

    // The fixed samples of the second sheet and the kitchen slip.
    static QWidget *buildContohNotaDapur(QWidget *parent);
    static QWidget *buildContohNotaArsip(QWidget *parent);
    // The heading of the second-sheet preview for a format and copy count.
    static QString previewHeading(const QString &format, int count);

    void showPrinterInfoDialog();

private:
    PrinterRole activeRole() const;
    QString &savedAddress(PrinterRole role);
    void loadSavedPrinter();
    void syncConnectionFieldsForActiveTab();
    void saveTcpPrinter();
    static constexpr int kAnswerPollMs = 100;
    void awaitTcpAnswer(PrinterRole role, const QString &ip, int port, int waitedMs);
    void finishTcpSave(PrinterRole role, const QString &ip, int port, bool answered);
    void forgetPrinter();
    void testPrint();
    // One option saver: writes the key, then the mirror, then the toast.
    bool saveOption(const QString &key, const QVariant &value, const QString &toast);
    void rebuild();
    QWidget *buildContent();
    QWidget *switchCard(const QString &objectName, const QString &title, const QString &subtitle, bool on,
        std::function<void(bool)> changed, QWidget *extra = nullptr);

    QTabBar *m_tabs = nullptr;
    QLabel *m_roleTitle = nullptr;
    QLabel *m_roleText = nullptr;
    QScrollArea *m_scroll = nullptr;
    QPointer<QWidget> m_content;

    QString m_cashierAddress;
    QString m_labelAddress;
    QString m_kitchenAddress;
    int m_activeTab = 0;
    bool m_kitchenEnabled = false;
    QString m_kitchenPaperSize = QStringLiteral("58");
    QString m_labelPaperSize = QStringLiteral("58");
    QString m_connectionType = QStringLiteral("tcp");
    bool m_isConnecting = false;
    QString m_ip;
    QString m_port = QStringLiteral("9100");
    QString m_paperSize = QStringLiteral("58");
    bool m_cetakRangkap = false;
    QString m_formatRangkap = QStringLiteral("dapur");
    int m_jumlahCopyLengkap = 2;
    bool m_tampilkanBarcode = false;
    bool m_autoCut = false;
    QString m_cutMode = QStringLiteral("full");
};
