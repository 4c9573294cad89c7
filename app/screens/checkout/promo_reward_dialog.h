#pragma once

#include "checkout/promo_beli_tebus_engine.h"

#include <QDialog>

// Tells the cashier which reward the cart has earned and asks whether to add
// it now: accepted ("Tambahkan ke keranjang") or rejected ("Nanti saja").
// Only these two buttons close it.
class PromoRewardDialog : public QDialog {
    Q_OBJECT

public:
    PromoRewardDialog(
        const PromoEligibleOffer &offer, const Row &rewardProduct, double normalPrice, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_answered = false;
};
