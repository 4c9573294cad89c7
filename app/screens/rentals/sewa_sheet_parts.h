#pragma once

#include "database/database.h"

#include <QColor>
#include <QString>
#include <functional>
#include <memory>

class QBoxLayout;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class SewaJournal;

// Pieces shared by the return and the extension sheets.
namespace sewa_sheet {

inline const QColor kIndigo = QColor(0x39, 0x49, 0xab);
inline const QColor kGreen = QColor(0x2e, 0x7d, 0x32);
inline const QColor kRed = QColor(0xc6, 0x28, 0x28);
inline const QColor kDeepOrange = QColor(0xe6, 0x4a, 0x19);
inline const QColor kTeal = QColor(0x00, 0x79, 0x6b);

// The books the sheets post to: the chosen engine's accounting; tests put a
// recording one in its place (an empty factory restores the real one).
using JournalFactory = std::function<std::unique_ptr<SewaJournal>()>;
std::unique_ptr<SewaJournal> makeJournal();
void setJournalFactoryForTesting(JournalFactory factory);

// The signed-in user's id, 1 when nobody is signed in.
qint64 currentUserId();

// A rupiah amount field: digits only, "." thousands, "Rp " in front.
QLineEdit *amountField(const QString &objectName, const QString &text, QWidget *parent);
// A labelled field: the caption above the edit.
QWidget *labelled(const QString &caption, QWidget *field, QWidget *parent);
// The four quick chips of an extra charge; a tap hands over "Biaya <word>".
QWidget *extraChips(const QString &objectPrefix, QWidget *parent, const std::function<void(const QString &)> &onTap);
// A summary row: label left, amount right.
QWidget *summaryRow(const QString &objectName, QLabel **label, QLabel **amount, QWidget *parent);
// The drag handle and the header of a sheet.
void addHeader(QBoxLayout *column, const QString &icon, const QColor &color, const QString &title,
    const QString &subtitle, const QString &objectPrefix, QWidget *parent);
// The full-width confirm button; `busy` swaps its icon for a spinner text.
QPushButton *confirmButton(const QString &objectName, const QString &text, const QColor &color, QWidget *parent);
void setBusy(QPushButton *button, bool busy, const QString &text);

// A short message near the bottom of the window of `context`.
void shortToast(QWidget *context, const QString &text);

// The rows of the contract photos; null when neither photo file exists.
QWidget *fotoRow(const Row &contract, QWidget *parent);

} // namespace sewa_sheet
