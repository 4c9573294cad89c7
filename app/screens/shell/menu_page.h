#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class QGridLayout;
class QAbstractButton;

// One entry of the all-menu page. The enabled flag only changes the look: a
// tap always runs the action, which refuses what is not allowed.
struct MenuItemData {
    QString key;
    QString title;
    QString subtitle;
    QString icon;
    std::function<void()> action;
    bool enabled = true;
};

// "Menu": the entries to the shop's other areas, the cash shift and the
// day's expenses, and sign-out, as a searchable list or grid, each reflecting the signed-in user's permissions
// and this device's branch pairing.
class MenuPage : public QWidget {
    Q_OBJECT

public:
    explicit MenuPage(QWidget *parent = nullptr);
    ~MenuPage() override;

    bool isLoading() const { return m_loading; }
    bool isGridView() const { return m_gridView; }
    bool isHeadOffice() const { return m_headOffice; }
    bool isBranch() const { return m_branch; }
    QString searchText() const { return m_searchText; }

    // The entries in table order, and those the search text lets through.
    QList<MenuItemData> menuItems() const;
    QList<MenuItemData> visibleItems() const;

private:
    void checkPermissions();
    void loadPreferences();
    void toggleView();
    void showRoleLockedDialog(const QString &message, const QString &title);
    void showPpobNotice();
    void confirmLogout();
    void push(const QString &screen, bool reloadPreferencesAfter = false);
    void runGuarded(const std::function<void()> &action);

    void rebuild();
    // The bar in the theme's colours: primary behind, background colour for
    // its title and icons.
    void applyBarTheme();
    QWidget *listHeading(QWidget *parent) const;
    QWidget *buildListView(const QList<MenuItemData> &items);
    QWidget *buildGridView(const QList<MenuItemData> &items);
    QWidget *glassMenuCard(const MenuItemData &item, QWidget *parent);
    QWidget *gridMenuCard(const MenuItemData &item, QWidget *parent);

    bool m_canSalesHistory = false;
    bool m_canCustomers = false;
    bool m_canReports = false;
    bool m_canCashTypes = false;
    bool m_canUserManagement = false;
    bool m_canRoleSettings = false;
    bool m_canPoints = false;
    bool m_loading = true;
    bool m_gridView = false;
    bool m_headOffice = false;
    bool m_branch = false;
    QString m_searchText;

    QWidget *m_bar = nullptr;
    QLabel *m_title = nullptr;
    QToolButton *m_toggle = nullptr;
    QLineEdit *m_search = nullptr;
    QToolButton *m_clear = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_ready = nullptr;
    QVBoxLayout *m_entriesLayout = nullptr;
    QPointer<QWidget> m_entries;
};
