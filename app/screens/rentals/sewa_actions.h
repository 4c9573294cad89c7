#pragma once

#include "database/database.h"

class QWidget;

// The two actions of the rentals screen on one contract row; they change no
// stored data. Also used by the check-out success dialog, which hands over a
// copy of the row already marked finished.
void kirimWaPengingat(QWidget *parent, const Row &contract);
void cetakUlangKontrak(QWidget *parent, const Row &contract);
