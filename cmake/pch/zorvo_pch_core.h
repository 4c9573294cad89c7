// Stable Qt and standard headers only.
#pragma once
#include <QtCore/QtCore>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtSql/QtSql>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>
