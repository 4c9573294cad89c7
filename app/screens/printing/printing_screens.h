#pragma once

// Shows what printing does on the screens: the busy overlay and toasts of the
// print operations, and a toast whenever the printer-connection manager
// drops a job (a failed print is never silent).
void registerPrintingScreens();
