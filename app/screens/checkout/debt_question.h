#pragma once

#include "formats/rupiah.h"
#include "screens/shell/shell_dialog.h"

#include <QString>

#include <functional>

// Before a sale paid short is stored: the cashier is told that the rest
// becomes the customer's debt, and the sale is stored only on "Ya, Catat
// Hutang". `kurang` is what is left unpaid. (Header-only: one caller.)
namespace DebtQuestion {

inline void ask(QWidget *parent, double kurang, const QString &pelanggan, std::function<void()> store)
{
    auto *question = new ShellDialog(QStringLiteral("Kurang Bayar"),
        QStringLiteral("Pembayaran kurang ") + Rupiah::format(kurang)
            + QStringLiteral(". Sisa ini dicatat sebagai HUTANG ") + pelanggan
            + QStringLiteral(".\n\nSimpan transaksi sebagai hutang?"),
        parent);
    question->setObjectName(QStringLiteral("kurangBayarKonfirmasi"));
    question->addButton(QStringLiteral("Batal"), QStringLiteral("kurangBayarBatal"));
    question->addButton(QStringLiteral("Ya, Catat Hutang"), QStringLiteral("kurangBayarYa"), std::move(store));
    question->showOpen();
}

} // namespace DebtQuestion
