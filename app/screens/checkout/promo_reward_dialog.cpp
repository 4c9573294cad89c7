/*
 * Builds a modal question from one promotion offer and reports the answer as the dialog's accepted
 * or rejected result. The constructor reads the offer and the product row once and keeps no
 * reference to them. Both buttons mark the question as answered before they close the dialog, and
 * the key and close handlers hold back Escape and early close requests. Adding the reward to the
 * cart is left to the caller.
 */
#include "promo_reward_dialog.h"

#include "database/row_values.h"
#include "formats/rupiah.h"
#include "widgets/dialog_keys.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace rowval;

PromoRewardDialog::PromoRewardDialog(
    const PromoEligibleOffer &offer, const Row &rewardProduct, double normalPrice, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("promoRewardDialog"));
    setWindowTitle(QStringLiteral("Promo"));
    setModal(true);
    const QColor primary = LiveTheme::primary();
    // Picks the icon, the lead sentence and the price block. Any value other than "GRATIS", a
    // missing one included, is shown as a reward to be bought.
    const bool gratis = offer.rule.value(QStringLiteral("reward_type")).toString() == QLatin1String("GRATIS");
    auto *v = new QVBoxLayout(this);
    auto *head = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setPixmap(
        Icons::pixmap(gratis ? QStringLiteral("card_giftcard") : QStringLiteral("local_offer"), primary, 26));
    head->addWidget(icon);
    QString nama = textOr(offer.rule.value(QStringLiteral("nama")), QString());
    auto *title = new QLabel(nama.isEmpty() ? QStringLiteral("Promo") : nama, this);
    title->setObjectName(QStringLiteral("promoTitle"));
    title->setStyleSheet(QStringLiteral("font-weight:bold;font-size:17px;"));
    head->addWidget(title, 1);
    v->addLayout(head);
    auto *lead = new QLabel(gratis ? QStringLiteral("Konsumen berhak mendapat produk hadiah:")
                                   : QStringLiteral("Konsumen bisa tebus murah produk berikut:"),
        this);
    lead->setObjectName(QStringLiteral("promoLead"));
    v->addWidget(lead);
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("promoPanel"));
    QColor fill = primary, border = primary;
    fill.setAlphaF(0.08);
    border.setAlphaF(0.25);
    // The selector limits the style to the panel; a bare rule would also give the labels inside it
    // a border. HexArgb keeps the transparency, so an alpha of 0.08 comes out as #14 followed by
    // the colour.
    panel->setStyleSheet(QStringLiteral("#promoPanel{background:%1;border:1px solid %2;border-radius:12px;}")
                             .arg(fill.name(QColor::HexArgb), border.name(QColor::HexArgb)));
    auto *pv = new QVBoxLayout(panel);
    const QString produk = textOr(rewardProduct.value(QStringLiteral("nama")), QString());
    auto *pn = new QLabel(produk.isEmpty() ? QStringLiteral("Produk") : produk, panel);
    pn->setObjectName(QStringLiteral("promoProduk"));
    pn->setStyleSheet(QStringLiteral("font-weight:900;font-size:15px;"));
    pv->addWidget(pn);
    if (gratis) {
        auto *g = new QLabel(QStringLiteral("GRATIS"), panel);
        g->setObjectName(QStringLiteral("promoGratis"));
        g->setStyleSheet(QStringLiteral("color:#2e7d32;font-weight:bold;font-size:22px;"));
        pv->addWidget(g);
    } else {
        const double tebus = PromoBeliTebusEngine::rewardPrice(offer.rule);
        // The normal price is struck out above the reward price only when there is a saving. With
        // 20000 against 15000 both are shown; with 15000 against 15000 just the one.
        if (tebus < normalPrice) {
            auto *n = new QLabel(Rupiah::format(normalPrice), panel);
            n->setObjectName(QStringLiteral("promoHargaNormal"));
            QFont f = n->font();
            // The strike-out is set on the font, and the style sheet below adds only colour and
            // size.
            f.setStrikeOut(true);
            n->setFont(f);
            n->setStyleSheet(QStringLiteral("color:grey;font-size:12px;"));
            pv->addWidget(n);
        }
        auto *t = new QLabel(Rupiah::format(tebus), panel);
        t->setObjectName(QStringLiteral("promoHargaTebus"));
        t->setStyleSheet(QStringLiteral("font-weight:bold;font-size:22px;color:%1;").arg(primary.name()));
        pv->addWidget(t);
    }
    auto *qty = new QLabel(QStringLiteral("Jumlah: ") + QString::number(offer.pendingQty), panel);
    qty->setObjectName(QStringLiteral("promoJumlah"));
    pv->addWidget(qty);
    v->addWidget(panel);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *later = new QPushButton(QStringLiteral("Nanti saja"), this);
    later->setObjectName(QStringLiteral("promoNanti"));
    later->setFlat(true);
    auto *add = new QPushButton(Icons::icon(QStringLiteral("add_shopping_cart"), Qt::white, 18),
        QStringLiteral("Tambahkan ke keranjang"), this);
    add->setObjectName(QStringLiteral("promoTambah"));
    add->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border-radius:8px;padding:8px 14px;}")
                           .arg(primary.name()));
    buttons->addWidget(later);
    buttons->addWidget(add);
    v->addLayout(buttons);
    // Enter takes the gift; declining is a press of its own.
    DialogKeys::setPrimary(this, add);
    setMinimumWidth(380);
    connect(later, &QPushButton::clicked, this, [this] {
        // Set before reject(), because closing a dialog may pass through closeEvent(), which
        // refuses while the flag is false. The same order holds for the accepting button.
        m_answered = true;
        reject();
    });
    connect(add, &QPushButton::clicked, this, [this] {
        m_answered = true;
        accept();
    });
}

// QDialog turns Escape into reject(), which would look to the caller like a press on "Nanti saja".
// Other keys keep their usual handling.
void PromoRewardDialog::keyPressEvent(QKeyEvent *event)
{
    // Escape does not close it: the cashier answers with a button.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Covers the window's close button and calls to close(). Ignoring the event keeps the dialog open
// until one of the buttons has set the flag.
void PromoRewardDialog::closeEvent(QCloseEvent *event)
{
    if (!m_answered) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
