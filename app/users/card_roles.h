#pragma once

#include <Qt>

// What the person lists (users, workers, salesmen) give their card delegate,
// beyond Qt::DisplayRole (the card's title).
namespace card_roles {

enum Role {
    Avatar = Qt::UserRole + 1, // QString: initials or first letter
    AvatarColor, // QColor
    Tag, // QString shown beside the title, or empty
    Subtitle, // QString under the title, or empty
    Badges, // QVariantList of QVariantMap { "text": QString, "color": QColor, "filled": bool }
    Lines, // QVariantList of QVariantMap { "icon": QString, "text": QString }
    RowId, // qint64
    RowMap, // QVariantMap of the whole row (for the few rows acted on)
};

} // namespace card_roles
