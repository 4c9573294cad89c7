#include "print_feedback.h"

#include <QDebug>

namespace {

class ConsoleFeedback : public PrintFeedback {
public:
    void showBusy(const QString &) override { }
    void hideBusy() override { }
    void toast(const QString &text, Kind) override { qDebug().noquote() << "[Print]" << text; }
};

PrintFeedback *&installed()
{
    static PrintFeedback *feedback = nullptr;
    return feedback;
}

} // namespace

void PrintFeedback::install(PrintFeedback *feedback)
{
    installed() = feedback;
}

PrintFeedback &PrintFeedback::current()
{
    static ConsoleFeedback console;
    return installed() ? *installed() : console;
}

PrintBusy::PrintBusy(const QString &text)
{
    PrintFeedback::current().showBusy(text);
}

PrintBusy::~PrintBusy()
{
    PrintFeedback::current().hideBusy();
}
