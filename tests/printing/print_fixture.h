#pragma once

#include "test_case.h"

#include "print/print_feedback.h"
#include "print/printer_role.h"

#include <QStringList>

// What the print operations showed: busy texts and toasts, in order.
class RecordingFeedback : public PrintFeedback {
public:
    void showBusy(const QString &text) override
    {
        busy.append(text);
        ++depth;
    }
    void hideBusy() override { --depth; }
    void toast(const QString &text, Kind) override { toasts.append(text); }

    QStringList busy;
    QStringList toasts;
    int depth = 0;
};

namespace zt_print {

// Saves a network printer for the role, as the set-up page does.
void saveTcpPrinter(PrinterRole role, quint16 port, const QString &address = QStringLiteral("127.0.0.1"));
void setPref(const QString &key, const QVariant &value);

// Compares decoded text with tests/fixtures/printing/<name>.txt; with
// ZORVO_UPDATE_GOLDEN=1 it writes the file instead.
void compareGolden(const QString &name, const QString &text);

// A 200 x 100 logo (a black frame and a diagonal) in the case's home.
QString writeLogo(const QString &folder);

} // namespace zt_print

// Base of the printing cases: fixed clock, recorded feedback, a clean
// connection manager with short time-outs.
class PrintTestCase : public zt::TestCase {
    Q_OBJECT

protected:
    RecordingFeedback feedback;

protected slots:
    void init();
    void cleanup();
};
