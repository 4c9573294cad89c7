#pragma once

#include <QString>

// A button label shown as written: "&" is doubled so that Qt draws it instead
// of taking the next letter as a keyboard mnemonic ("Mengerti & Lanjut" would
// show as "Mengerti _Lanjut"). The shared dialog button helpers use it.
inline QString buttonText(const QString &text)
{
    QString out = text;
    return out.replace(u'&', QStringLiteral("&&"));
}
