#pragma once

#include "platform/plugin_interfaces.h"

#include <QPointer>
#include <QUrl>

#include <QWidget>
#include <functional>

// The plug-ins this platform has a real facility for.

class DialogFileSaver : public FileSaverPlugin {
public:
    explicit DialogFileSaver(QWidget *parent);
    void chooseSavePath(const Request &request, PluginCallback done) override;

private:
    QPointer<QWidget> m_parent;
};

class DialogFileSelector : public FileSelectorPlugin {
public:
    explicit DialogFileSelector(QWidget *parent);
    void chooseFiles(const Request &request, PluginCallback done) override;

private:
    QPointer<QWidget> m_parent;
};

class QPdfDocument;
class QPrinter;

// Draws every page of `pdf` onto `printer` at the printer's resolution.
void paintPdfPages(QPdfDocument &pdf, QPrinter *printer);

// Print dialog with its preview; the PDF pages are rendered onto the printer.
class PreviewPrinting : public PrintingPlugin {
public:
    explicit PreviewPrinting(QWidget *parent);
    void layoutPdf(const QByteArray &pdf, const QString &jobName, PluginCallback done) override;

private:
    QPointer<QWidget> m_parent;
};

// The desktop's share layer: the image and the caption go to the clipboard,
// ready to paste into a chat, and the folder holding the file is shown.
class ClipboardShare : public SharePlugin {
public:
    using Opener = std::function<bool(const QUrl &)>;
    // `open` shows a folder (the desktop's file manager when left empty).
    explicit ClipboardShare(Opener open = {});
    void shareFiles(const QStringList &paths, const QString &text, PluginCallback done) override;
    void shareText(const QString &text, PluginCallback done) override;

private:
    Opener m_open;
};

class SqliteDriverPlugin : public SqlitePlugin {
public:
    explicit SqliteDriverPlugin(QString driverName);
    bool isDriverAvailable() const override;
    QString driverName() const override { return m_driver; }

private:
    QString m_driver;
};

// Opens web, mail, telephone and WhatsApp links only: a link built from shop
// data must never start a local program or open a local file.
class DesktopUrlLauncher : public UrlLauncherPlugin {
public:
    bool canLaunch(const QUrl &url) const override;
    bool launch(const QUrl &url) override;
};
