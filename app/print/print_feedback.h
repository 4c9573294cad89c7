#pragma once

#include <QString>

// How a print operation tells the user what it is doing and how it ended:
// the busy overlay while it registers the printer and builds the bytes, then
// a toast. The screens install the real one; without it the texts go to the
// console, so the core never needs a widget.
class PrintFeedback {
public:
    enum class Kind { Success, Error, Warning };

    virtual ~PrintFeedback() = default;
    virtual void showBusy(const QString &text) = 0;
    virtual void hideBusy() = 0;
    virtual void toast(const QString &text, Kind kind) = 0;

    // The installed feedback (not owned); null puts the console one back.
    static void install(PrintFeedback *feedback);
    static PrintFeedback &current();
};

// Shows the busy overlay for as long as it lives.
class PrintBusy {
public:
    explicit PrintBusy(const QString &text);
    ~PrintBusy();
    PrintBusy(const PrintBusy &) = delete;
    PrintBusy &operator=(const PrintBusy &) = delete;
};
