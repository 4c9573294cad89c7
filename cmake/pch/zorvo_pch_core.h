// Stable Qt and standard headers only.
#pragma once
#include <QtCore/QtCore>
#include <QtSql/QtSql>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>
