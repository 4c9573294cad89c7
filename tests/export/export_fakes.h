/*
 * Stands in for the platform's file, print and share dialogs, so that export tests run without a
 * user. The fakes record what they were asked and call the callback at once, inside the call, with
 * an answer that the test set beforehand or a fixed one. FakePlatform registers them for its own
 * lifetime and keeps plain pointers through which a test sets answers and reads records. The free
 * functions build text tables, drive the export sheet and run external tools.
 */
#pragma once

#include "platform/platform_plugins.h"
#include "ui_driver_ui.h"
#include "widgets/export_sheet.h"

#include <QPointer>
#include <QPushButton>

#include <QByteArray>
#include <QProcess>
#include <QStringList>

#include <memory>

namespace zt_export {

// The save dialog answered by the test: a path, a cancel, or a failure.
class FakeFileSaver : public FileSaverPlugin {
public:
    QString answerPath;
    bool cancel = false;
    QString failure;
    QList<Request> requests;

    void chooseSavePath(const Request &request, PluginCallback done) override
    {
        // Recorded before the callback runs, because the callback may carry the export further and
        // code started from it can look at requests. A set failure wins over cancel, and cancel
        // wins over answerPath.
        requests << request;
        if (!failure.isEmpty())
            done(PluginReply::failed(failure));
        else if (cancel)
            done(PluginReply::cancelled());
        else
            done(PluginReply::done({ answerPath }));
    }
};

class FakeFileSelector : public FileSelectorPlugin {
public:
    QString answerPath;
    QList<Request> requests;

    void chooseFiles(const Request &request, PluginCallback done) override
    {
        requests << request;
        // There is no cancel flag here: an empty answerPath, the default, means cancelled.
        if (answerPath.isEmpty())
            done(PluginReply::cancelled());
        else
            done(PluginReply::done({ answerPath }));
    }
};

class FakePrinting : public PrintingPlugin {
public:
    QByteArray pdf;
    QString jobName;
    int calls = 0;

    void layoutPdf(const QByteArray &bytes, const QString &name, PluginCallback done) override
    {
        ++calls;
        pdf = bytes;
        jobName = name;
        // Answers cancelled although the bytes were kept, so callers take the path of a dismissed
        // print dialog.
        done(PluginReply::cancelled());
    }
};

class FakeShare : public SharePlugin {
public:
    QStringList paths;
    QString text;
    int calls = 0;

    void shareFiles(const QStringList &p, const QString &t, PluginCallback done) override
    {
        ++calls;
        paths = p;
        text = t;
        done(PluginReply::done());
    }
    void shareText(const QString &t, PluginCallback done) override
    {
        // Shares the counter and text with shareFiles but leaves paths alone, so paths may still
        // hold an earlier call's files.
        ++calls;
        text = t;
        done(PluginReply::done());
    }
};

// The fakes installed for one test case; uninstalled when it goes.
struct FakePlatform {
    PluginRegistry registry;
    FakeFileSaver *saver = nullptr;
    FakeFileSelector *selector = nullptr;
    FakePrinting *printing = nullptr;
    FakeShare *share = nullptr;

    FakePlatform()
    {
        auto s = std::make_unique<FakeFileSaver>();
        // The pointer is taken before the move, which empties the unique_ptr.
        saver = s.get();
        registry.add(std::move(s));
        auto f = std::make_unique<FakeFileSelector>();
        selector = f.get();
        registry.add(std::move(f));
        auto p = std::make_unique<FakePrinting>();
        printing = p.get();
        registry.add(std::move(p));
        auto sh = std::make_unique<FakeShare>();
        share = sh.get();
        registry.add(std::move(sh));
        PlatformPlugins::install(&registry);
    }
    // Uninstalls before the registry member is destroyed, so the installed pointer doesn't outlive
    // it.
    ~FakePlatform() { PlatformPlugins::install(nullptr); }
};

// Rows of UTF-8 literals as text cells.
inline QList<QStringList> textRows(std::initializer_list<std::initializer_list<const char *>> rows)
{
    QList<QStringList> out;
    for (const auto &row : rows) {
        QStringList cells;
        for (const char *c : row)
            cells << QString::fromUtf8(c);
        out << cells;
    }
    return out;
}

// Runs a tool and answers its standard output; empty when it failed.
// Picks a card ("exportPdfCard" saves the document, "exportPrintCard" prints
// it) on the sheet "Export PDF" opened, and waits for the sheet to close.
inline bool chooseOnExportSheet(const char *card)
{
    auto *sheet = zt::ui::topLevel<ExportSheet>(QStringLiteral("exportSheet"));
    if (!sheet)
        return false;
    // The sheet may be deleted as it closes, so gone and hidden both count as closed.
    QPointer<ExportSheet> guard(sheet);
    zt::ui::click(zt::ui::need<QPushButton>(sheet, card));
    return zt::ui::waitUntil([&] { return !guard || !guard->isVisible(); });
}

inline QByteArray runTool(const QString &program, const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(5000))
        return {};
    if (!input.isEmpty())
        p.write(input);
    // Signals end of input; a tool that reads until then would otherwise keep waiting.
    p.closeWriteChannel();
    p.waitForFinished(30000);
    return p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray();
}

} // namespace zt_export
