/*
 * Dashboard widget that holds the loaded figures, the shift and the consent flag as plain members
 * and shows them through child widgets. The build methods for the shift and analytics cards leave
 * their labels in pointer members, and the matching refresh methods write to those pointers
 * without a null check, so building has to come before refreshing. The database is reached through
 * repositories that can throw, and the pages' actions are split over several source files that
 * share these members.
 */
#pragma once

#include "home/home_figures.h"
#include "models/kas_sesi.h"

#include <QVariantAnimation>
#include <QWidget>

#include <optional>

class ClickCard;
class QCheckBox;
class QGraphicsOpacityEffect;
class QLabel;
class QVBoxLayout;
class WeeklyChart;

// The home dashboard: the day's figures, the shift card, the quick menu, the
// weekly chart, the low-stock warning and the cards that lead elsewhere. It
// reads through the report repository and writes nothing to the database.
class HomePage : public QWidget {
    Q_OBJECT

public:
    explicit HomePage(QWidget *parent = nullptr);

    // These accessors return references into the page, so a caller sees new contents after a
    // reload and must not keep them longer than the page lives.
    const HomeSummary &summary() const { return m_summary; }
    bool isLoading() const { return m_loading; }
    const QList<QVariantMap> &lowStock() const { return m_lowStock; }
    const std::optional<KasSesi> &activeShift() const { return m_activeShift; }

    // Reloads the figures, the settings, the low-stock list and the shift.
    void loadRingkasan();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();
    QWidget *buildHeader();
    QWidget *buildSummaryCard();
    QWidget *buildShiftCard();
    QWidget *buildQuickMenu();
    QWidget *buildChartCard();
    QWidget *buildAnalyticsCard();
    QWidget *buildPpobPromoCard();
    QWidget *buildRatingPromoCard();
    QWidget *buildSocialMediaSection();
    void refresh();
    void refreshShiftCard();
    void refreshAnalyticsCard();

    void checkLowStock();
    void checkActiveSession();
    void checkAnalyticsConsentDialog();
    void handleShiftAction();
    void showPopupKasHariIni();
    void showKasDetailDialog(const QString &jenisKas);
    void onLowStockButton();
    void showLowStockModal();
    void printLowStock();
    void exportLowStockPdf();
    void setConsent(bool consent);
    void mintaReview();
    void showWhatsAppDialog();
    void openScreen(const QString &className);
    QString printedBy() const;

    HomeSummary m_summary;
    // Starts true, which keeps the shift block hidden in refreshShiftCard() until loading is
    // marked as finished.
    bool m_loading = true;
    // Empty means that no shift is known to be open. A failed lookup in checkActiveSession()
    // leaves the previous value in place.
    std::optional<KasSesi> m_activeShift;
    bool m_sesiOn = false;
    bool m_stokAlertOn = false;
    QString m_stokAlertMode = QStringLiteral("global");
    double m_stokAlertGlobalQty = 5;
    QList<QVariantMap> m_lowStock;
    bool m_consent = false;
    bool m_consentAsked = false; // once per opening of the page
    bool m_shownBefore = false;

    QVariantAnimation m_blink;
    QLabel *m_omsetHari = nullptr;
    QLabel *m_omsetBulan = nullptr;
    QLabel *m_hutang = nullptr;
    QLabel *m_saldoKas = nullptr;
    QLabel *m_lowStockDot = nullptr;
    QWidget *m_shiftBlock = nullptr;
    ClickCard *m_shiftCard = nullptr;
    QLabel *m_shiftIcon = nullptr;
    QLabel *m_shiftTitle = nullptr;
    QLabel *m_shiftSub = nullptr;
    QLabel *m_shiftPill = nullptr;
    QLabel *m_shiftWarning = nullptr;
    // Owned by m_shiftWarning once it is installed there; this pointer is only borrowed.
    QGraphicsOpacityEffect *m_warningFade = nullptr;
    WeeklyChart *m_chart = nullptr;
    QCheckBox *m_analyticsSwitch = nullptr;
    QLabel *m_analyticsBadge = nullptr;
    QLabel *m_analyticsIcon = nullptr;
    QFrame *m_analyticsCard = nullptr;
};
