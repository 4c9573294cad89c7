#pragma once

#include "database/database.h"
#include "print/printer_helper.h"

class QWidget;

// The two actions of the rentals screen on one contract row; they change no
// stored data. Also used by the check-out success dialog, which hands over a
// copy of the row already marked finished.
void kirimWaPengingat(QWidget *parent, const Row &contract);
void cetakUlangKontrak(QWidget *parent, const Row &contract);

namespace SewaActions {

// What the reprint hands to the printer: the return proof of a finished
// contract, the rental sale's receipt otherwise.
bool isBuktiPengembalian(const Row &contract);
PrinterHelper::PengembalianSlip buktiPengembalianUlang(const Row &contract);
StrukRequest strukUlang(const Row &contract);

} // namespace SewaActions
