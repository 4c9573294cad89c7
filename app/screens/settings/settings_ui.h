#pragma once

#include <QColor>
#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

// Parts the settings pages share: the page bar, titled cards, switch rows,
// and the question dialog with its own answer texts.
namespace settings_ui {

// The bar of a settings page: a back button (objectName `backName`) that
// leaves the page, and the title.
QFrame *pageBar(const QString &title, const QString &backName, QWidget *page);
// A white card with a bold title; its content goes into the returned column.
QVBoxLayout *card(const QString &objectName, const QString &title, QVBoxLayout *into, QWidget *parent);
// A title over a grey subtitle, with `trailing` at the end of the row.
QWidget *row(const QString &title, const QString &subtitle, QWidget *trailing, QWidget *parent);
// A switch drawn as a toggle.
QCheckBox *toggle(const QString &objectName, QWidget *parent);
// The small grey line under a field that holds its error message.
QLabel *fieldError(const QString &objectName, QWidget *parent);
QPushButton *filledButton(const QString &objectName, const QString &text, const QColor &color, QWidget *parent);
// Clearing, demo data, backup and restore always act on the local file: with
// the server engine chosen the user is told so and asked first ("localFileNotice"),
// in `notice` where the action says more than the common sentence.
void whenLocalFileConfirmed(QWidget *page, const QString &what, std::function<void()> action);
void whenLocalFileConfirmed(QWidget *page, const QString &what, const QString &notice, std::function<void()> action);
// Whether the server engine is chosen: the local file is then not the shop's data.
bool serverEngineChosen();
// With the server engine chosen, a note ("perPcNote") on a page whose
// settings stay on this PC (its preferences), naming them, and naming the
// page's settings the server keeps for every PC (`onServer`, when any);
// else nothing is added. Every PC of the shop is set alike by hand.
void addPerPcNote(QVBoxLayout *into, const QString &what, const QString &onServer, QWidget *parent);
// Before a page reads them: this PC's tax and service charge brought to the
// shop's values. A server that does not answer is said, and the page shows
// the values this PC last had.
void refreshShopWide(QWidget *page);

} // namespace settings_ui

// A question with a title, a text and the two answers' texts: `no` answers
// false, the red `yes` true; Escape or closing the window also answers false.
// `answered` comes once.
class QuestionDialog : public QDialog {
    Q_OBJECT

public:
    QuestionDialog(const QString &objectName, const QString &title, const QString &text, const QString &no,
        const QString &yes, QWidget *parent);

    // Opens the dialog over `context` and calls `onAnswer` once.
    static QuestionDialog *ask(QWidget *context, const QString &objectName, const QString &title, const QString &text,
        const QString &no, const QString &yes, std::function<void(bool)> onAnswer);

    // The same with a choice above the buttons (`optionName`, unticked),
    // handed to `onAnswer` with the answer.
    static QuestionDialog *ask(QWidget *context, const QString &objectName, const QString &title, const QString &text,
        const QString &no, const QString &yes, const QString &optionName, const QString &option,
        std::function<void(bool yes, bool ticked)> onAnswer);

signals:
    void answered(bool yes);

protected:
    void done(int result) override;

private:
    bool m_sent = false;
    QVBoxLayout *m_column = nullptr;
    QCheckBox *m_option = nullptr;
};
