/*
 * Routes print messages to the installed feedback, or to a console object that logs toasts and
 * ignores the busy overlay.
 */
#include "print_feedback.h"

#include <QDebug>

namespace {

class ConsoleFeedback : public PrintFeedback {
public:
    void showBusy(const QString &) override { }
    void hideBusy() override { }
    void toast(const QString &text, Kind) override { qDebug().noquote() << "[Print]" << text; }
};

// Returns the slot itself by reference, so install() writes what current() reads; null until
// something is installed.
PrintFeedback *&installedFeedback()
{
    static PrintFeedback *feedback = nullptr;
    return feedback;
}

} // namespace

void PrintFeedback::install(PrintFeedback *feedback)
{
    installedFeedback() = feedback;
}

PrintFeedback &PrintFeedback::current()
{
    static ConsoleFeedback console;
    return installedFeedback() ? *installedFeedback() : console;
}

PrintBusy::PrintBusy(const QString &text)
{
    PrintFeedback::current().showBusy(text);
}

PrintBusy::~PrintBusy()
{
    PrintFeedback::current().hideBusy();
}
