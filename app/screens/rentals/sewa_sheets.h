#pragma once

#include "database/database.h"

#include <QString>
#include <functional>

class QWidget;

// The two sheets a rental contract opens from its card or from a taken unit
// tile: the check-out (return) and the extension. Both are modal over the
// rentals screen and call onSaved after a successful write so the screen
// reloads.
struct SewaSheetContext {
    Rows jenisKasList; // active cash types, default first; key "nama"
    QString defaultJenisKas = QStringLiteral("Tunai");
};

void showPengembalianSheet(
    QWidget *parent, const Row &contract, const SewaSheetContext &context, std::function<void()> onSaved);
void showPerpanjangSheet(
    QWidget *parent, const Row &contract, const SewaSheetContext &context, std::function<void()> onSaved);

// The photo row of a contract card and of the check-out sheet; null when the
// contract has no photo.
QWidget *buildFotoDokumentasiRow(const Row &contract, QWidget *parent);
