/*
 * Loads the bundled fonts from the resources and, when Roboto is then present, makes it the
 * application font with a fallback family behind it.
 */
#include "app_fonts.h"

#include <QApplication>
#include <QDebug>
#include <QFont>
#include <QFontDatabase>

QString AppFonts::textFamily()
{
    return QStringLiteral("Roboto");
}

QStringList AppFonts::textFamilies()
{
    return { textFamily(), QStringLiteral("DejaVu Sans") };
}

bool AppFonts::registerBundled()
{
    // The static's initialiser runs on the first call only; later calls return the stored result.
    static const bool available = [] {
        const char *const files[] = { "Roboto-Regular.ttf", "Roboto-Medium.ttf", "Roboto-Bold.ttf", "Roboto-Italic.ttf",
            "MaterialIcons-Regular.ttf" };
        for (const char *file : files) {
            const QString path = QStringLiteral(":/fonts/") + QLatin1String(file);
            // A font that fails to load is only logged: the result depends on Roboto alone.
            if (QFontDatabase::addApplicationFont(path) < 0)
                qWarning().noquote() << QStringLiteral("Font bawaan tidak dapat dimuat: ") + path;
        }
        return QFontDatabase::families().contains(textFamily());
    }();
    return available;
}

void AppFonts::applyApplicationFont()
{
    if (!registerBundled())
        return;
    QFont font = QApplication::font();
    if (font.family() == textFamily())
        return;
    font.setFamily(textFamily());
    font.setFamilies(textFamilies());
    QApplication::setFont(font);
}
