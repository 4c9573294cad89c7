#pragma once

#include <QByteArray>
#include <QString>

// Windows' own single-byte code page for western text (Windows-1252, the
// code page a receipt printer calls WPC1252): what a spreadsheet saves a
// "CSV" in on an Indonesian Windows, and what a receipt printer prints once
// told to.
namespace Windows1252 {

// Every byte is a character: 0x80–0x9F are the code page's own ("€", "…",
// "‘"), the rest are Latin-1. The five bytes the code page leaves unused are
// kept as the C1 controls of the same number.
QString decode(const QByteArray &bytes);

// `text` in the code page; a character it lacks becomes `missing`.
QByteArray encode(QStringView text, char missing = '?');

// True when every character of `text` has a byte in the code page.
bool canEncode(QStringView text);

} // namespace Windows1252
