#pragma once

#include "database/database.h"

#include <QString>
#include <QUrl>

// Texts and figures of the sales history, the sale detail and the
// receivables, shared by the screens and the billing card.
namespace SaleTexts {

// "dd-MM-yyyy HH:mm" of a stored ISO-8601 time; "-" when it does not parse.
QString formatTanggal(const QVariant &iso);
// "Rp 15.000"; an absent amount is 0.
QString rupiah(const QVariant &amount);
// 2 -> "2", 1.5 -> "1.5".
QString qty(const QVariant &quantity);
double amountOf(const Row &row, const char *key);

// bayar + kembalian: what the customer handed over.
double amountPaid(const Row &sale);
// total - bayar.
double remainingDebt(const Row &sale);
// The history card's flag: owed by more than 0.1.
bool onDebt(const Row &sale);

// The shareable text receipt, every line ended by a line feed; `payments`
// are the parts of a split payment, named as the printed receipt names them.
QString strukText(const Row &sale, const Rows &lines, const Rows &payments = {});

// The two guarantee photos of a rental from any stored form of
// foto_jaminan_path: a JSON object, "a|b", or one bare path (the guarantee).
struct FotoPaths {
    QString identitas;
    QString penyewa;
};
FotoPaths parseFotoPaths(const QVariant &stored);

// Whole rupiah still owed on one invoice: the difference rounded up, and
// half a rupiah or less counts as settled.
qint64 owedWhole(const Row &invoice);
qint64 totalOwed(const Rows &invoices);
// What a whole-rupiah payment books: never more than is really owed, so a
// debt with a fraction left is settled by its rounded-up figure.
double bookedAmount(qint64 amount, double owedExactly);

// Letters, digits and "_" kept; every other character becomes "_".
QString fileNameForm(const QString &name);
// The phone number's digits, a leading 0 turned into 62.
QString waDigits(const QString &noHp);
QUrl waLink(const QString &noHp, const QString &message);

} // namespace SaleTexts
