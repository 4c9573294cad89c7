#pragma once

#include <QColor>
#include <QObject>
#include <QPalette>
#include <QRgb>

// The application theme built from the three colours: the palette of the
// Fusion style plus the roles screens draw their own cards and bars with.
struct ThemeData {
    QPalette palette;
    QColor primary;
    QColor onPrimary;
    QColor primaryContainer;
    QColor onPrimaryContainer;
    QColor secondary;
    QColor onSecondary;
    QColor background;
    QColor onBackground;
    QColor surfaceVariant;
    QColor outline;
};

// The three user-chosen colours (primary, secondary, screen background), kept
// in the preference store as 32-bit ARGB integers, alpha included.
class ThemeProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(QColor primaryColor READ primaryColor NOTIFY changed)
    Q_PROPERTY(QColor secondaryColor READ secondaryColor NOTIFY changed)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor NOTIFY changed)

public:
    static constexpr QRgb defaultPrimary = 0xFF2196F3; // blue
    static constexpr QRgb defaultSecondary = 0xFFFF9800; // orange
    static constexpr QRgb defaultBackground = 0xFFFFFFFF; // white

    static QString primaryKey() { return QStringLiteral("theme_primary"); }
    static QString secondaryKey() { return QStringLiteral("theme_secondary"); }
    static QString backgroundKey() { return QStringLiteral("theme_background"); }

    // Usable at once: the stored colours are read before the constructor returns.
    explicit ThemeProvider(QObject *parent = nullptr);

    QColor primaryColor() const { return m_primary; }
    QColor secondaryColor() const { return m_secondary; }
    QColor backgroundColor() const { return m_background; }

    // Reads the three preferences (a missing or unreadable one gives its
    // default) and notifies once.
    void loadTheme();

    // Stores the three colours, then sets them and notifies once. Throws
    // DbError when the preference store cannot be written; the colours and the
    // stored values then stay as they were.
    void updateTheme(const QColor &primary, const QColor &secondary, const QColor &background);

    // Built anew on each call.
    ThemeData themeData() const;

signals:
    void changed();

private:
    QColor m_primary = QColor::fromRgba(defaultPrimary);
    QColor m_secondary = QColor::fromRgba(defaultSecondary);
    QColor m_background = QColor::fromRgba(defaultBackground);
};
