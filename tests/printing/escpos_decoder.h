#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Reads ESC/POS bytes back into text with style marks, one printed line a
// line: "[C B] text" (alignment L/C/R, B bold, W double, H tall), column
// rows as "@dot text" segments, and commands as "~reset", "~feed 3",
// "~cut full", "~image 150x75 dots=812", "~drawer 0 25 250", "~lf x5".
// Unknown bytes and style commands that repeat the style in force are
// listed in `problems`.
struct DecodedPrint {
    QStringList lines;
    QStringList problems;
    QString text() const { return lines.join(u'\n') + u'\n'; }
};

DecodedPrint decodeEscPos(const QByteArray &bytes);
