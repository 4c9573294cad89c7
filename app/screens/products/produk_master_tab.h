#pragma once

#include "produk_page.h"

#include <QPointer>
#include <QWidget>

class QStackedWidget;
class QTabBar;
class QToolButton;

// "Master Produk": the shop's physical products, its rental units and the
// digital price list, one tab each. Only the shown tab's list is built;
// leaving a tab discards its list, showing it again starts it anew.
class ProdukMasterTab : public QWidget {
    Q_OBJECT

public:
    explicit ProdukMasterTab(QWidget *parent = nullptr);

    QTabBar *tabBar() const { return m_tabBar; }
    // The list of the shown tab, or null when that tab shows no list.
    ProdukPage *produkFisik() const { return m_fisik; }
    ProdukPage *produkSewa() const { return m_sewa; }
    bool sewaAktif() const { return m_sewaAktif; }
    bool canImport() const { return m_canImport; }

private:
    void checkPermissionsAndSettings();
    void showTab(int index);
    QWidget *rentalOffView();
    void handleAddButton();
    void enableSewaDirectly();
    void triggerImport();

    bool m_canImport = false;
    bool m_sewaAktif = false;
    QTabBar *m_tabBar = nullptr;
    QStackedWidget *m_stack = nullptr;
    QToolButton *m_import = nullptr;
    QPointer<ProdukPage> m_fisik;
    QPointer<ProdukPage> m_sewa;
    QPointer<QWidget> m_shown;
};
