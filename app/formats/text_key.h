#pragma once

#include <QString>

// Column, alias and preference names are ASCII literals; with QT_NO_CAST_FROM_ASCII the conversion is said once here.
inline QString key(const char *name)
{
    return QString::fromLatin1(name);
}
