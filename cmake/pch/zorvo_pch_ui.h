// Stable Qt and standard headers only.
#pragma once
#include "zorvo_pch_core.h"
#include <QtWidgets/QtWidgets>
