/*
 * Opens the return and the extension sheets over the window of the calling screen and reports back
 * when one has saved. Both functions return as soon as the sheet is open; the outcome arrives
 * later through the sheet's signal, which closes the sheet, runs onSaved and tells the user. The
 * sheets delete themselves on close, and the calling screen is held in a QPointer because it may
 * be gone by then.
 */
#include "sewa_sheets.h"

#include "sewa_pengembalian_sheet.h"
#include "sewa_perpanjang_sheet.h"
#include "sewa_sheet_parts.h"

#include "rentals/sewa_extension.h"
#include "repositories/base/base_konsumen_repository.h"
#include "services/app_registry.h"
#include "widgets/screen_guard.h"

#include <QPointer>
#include <QWidget>

namespace {

// Over the whole window of the screen, as wide as a sheet fits.
void placeOver(QDialog *sheet, QWidget *parent)
{
    if (!parent)
        return;
    QWidget *window = parent->window();
    // A 1000×800 window gives a sheet of 600×760 at x = 200, y = 40: centred, with its lower edge
    // on that of the window.
    const int width = std::min(window->width() - 32, 600);
    const int height = std::max(320, window->height() - 40);
    sheet->resize(std::max(sheet->minimumWidth(), width), height);
    sheet->move(
        window->mapToGlobal(QPoint((window->width() - sheet->width()) / 2, window->height() - sheet->height())));
}

} // namespace

void showPengembalianSheet(
    QWidget *parent, const Row &contract, const SewaSheetContext &context, std::function<void()> onSaved)
{
    if (!parent)
        return;
    auto *sheet = new SewaPengembalianSheet(contract, context, parent->window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QWidget> screen = parent;
    QObject::connect(sheet, &SewaPengembalianSheet::returned, sheet,
        [sheet, screen, onSaved](const QString &catatan, const Rows &lines, const QString &jenisKas, const Row &rowCopy,
            double sisa, double denda, double extra, const QString &extraLabel) {
            sheet->accept();
            if (onSaved)
                onSaved();
            // Checked after onSaved, since that callback may itself destroy the screen. The
            // success dialog hangs on the window, not on the sheet, which is about to be deleted.
            if (!screen)
                return;
            auto *done = new SewaReturnSuccessDialog(
                catatan, lines, jenisKas, rowCopy, sisa, denda, extra, extraLabel, screen->window());
            done->setAttribute(Qt::WA_DeleteOnClose);
            done->open();
        });
    placeOver(sheet, parent);
    sheet->open();
}

void showPerpanjangSheet(
    QWidget *parent, const Row &contract, const SewaSheetContext &context, std::function<void()> onSaved)
{
    if (!parent)
        return;
    // Only the phone number is wanted from this plan, so an empty time is enough.
    const QString phone = SewaExtension::plan(contract, QDateTime()).phone;
    // Stays 0 when there is no registry. The lookup comes first because the sheet takes the
    // savings in its constructor.
    double saldo = 0;
    ScreenGuard::run(parent, [&] {
        if (AppRegistry *registry = AppRegistry::current())
            saldo = SewaExtension::lookupSaldo(registry->get<BaseKonsumenRepository>(), phone);
    });
    auto *sheet = new SewaPerpanjangSheet(contract, context, saldo, parent->window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QWidget> screen = parent;
    QObject::connect(sheet, &SewaPerpanjangSheet::saved, sheet, [sheet, screen, onSaved] {
        sheet->accept();
        if (screen)
            sewa_sheet::shortToast(screen, QStringLiteral("✅ Perpanjangan sewa berhasil disimpan"));
        if (onSaved)
            onSaved();
    });
    placeOver(sheet, parent);
    sheet->open();
}

QWidget *buildFotoDokumentasiRow(const Row &contract, QWidget *parent)
{
    return sewa_sheet::fotoRow(contract, parent);
}
