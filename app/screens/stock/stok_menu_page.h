#pragma once

#include <QWidget>

#include <functional>

class QStackedWidget;
class QVBoxLayout;

// "Menu Stok": cards to the stock screens, shown by the signed-in user's
// permissions, and the stock re-sync of old sales that never reduced the
// stock.
class StokMenuPage : public QWidget {
    Q_OBJECT

public:
    explicit StokMenuPage(QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }

private:
    void checkPermissions();
    void rebuild();
    QWidget *buildMenuCard(const QString &key, const QString &icon, const QString &title, const QString &subtitle,
        const std::function<void()> &action, QWidget *parent);
    void push(const QString &screen);
    void handleSyncStok();
    void runSync();
    void setLoading(bool loading);

    bool m_canPembelian = false;
    bool m_canReturJual = false;
    bool m_canReturBeli = false;
    bool m_canKonversi = false;
    bool m_canPenyesuaian = false;
    bool m_loading = true;

    QStackedWidget *m_body = nullptr;
    QWidget *m_menu = nullptr;
};
