#pragma once

#include <functional>

class QWidget;

// Registers the cash-book screens (cash types, daily expenses) with the
// screen catalogue.
void registerCashScreens();

// The cash-shift screens, for any screen that needs them (the all-menu, the
// till when it refuses a sale without an open shift). Both return at once;
// `done` runs later with true once a shift was opened (or closed), with
// false when the user left without doing so.
//
// The opening dialog "Buka Sesi Zorvo", shown over `from`'s window.
void showBukaKasDialog(QWidget *from, std::function<void(bool opened)> done = {});
// The signed-in user's shift: the opening dialog when no shift is open,
// otherwise "Tutup Kas & Rekapitulasi" pushed on `from`'s navigator. A
// failing lookup is shown as "Gagal memuat data: …" and opens nothing.
void openCashShift(QWidget *from, std::function<void(bool changed)> done = {});
