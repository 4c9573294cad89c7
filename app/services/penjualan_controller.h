#pragma once

// The checkout controller lives with the rest of the till logic.
#include "checkout/penjualan_controller.h"
