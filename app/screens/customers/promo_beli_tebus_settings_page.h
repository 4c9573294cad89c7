#pragma once

#include "database/database.h"

#include <QDialog>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// "Promo Beli & Tebus": the buy-and-redeem rules with their switches, and
// the way to add (at most 10), edit and delete them.
class PromoBeliTebusSettingsPage : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMaxRules = 10;

    explicit PromoBeliTebusSettingsPage(QWidget *parent = nullptr);

    void loadRules();
    const Rows &rules() const { return m_rules; }
    // A new rule when `existing` is empty.
    void openForm(const QVariantMap &existing = {});
    void deleteRule(qint64 id);

    static QString ruleSummary(const QVariantMap &rule);

private:
    void rebuild();
    QWidget *ruleCard(const QVariantMap &rule);

    Rows m_rules;
    QVBoxLayout *m_cards = nullptr;
    QLabel *m_empty = nullptr;
};

// The form of one rule: trigger, reward and entitlement, with a preview of
// what a cart that just meets the condition earns.
class PromoRuleFormDialog : public QDialog {
    Q_OBJECT

public:
    PromoRuleFormDialog(const QVariantMap &existing, QWidget *parent = nullptr);

    // The row that "Simpan" would store, or a refusal text; a field that
    // does not read names its message line in `underField`.
    QVariantMap rowToSave(QString *refusal, QLabel **underField = nullptr) const;
    QString previewText() const;
    void setTriggerProduct(const QVariantMap &produk);
    void setRewardProduct(const QVariantMap &produk);

private:
    void save();
    void pick(bool trigger);
    void refresh();

    QVariantMap m_existing;
    QVariantMap m_trigger;
    QVariantMap m_reward;
    QLineEdit *m_nama = nullptr;
    QLineEdit *m_qty = nullptr;
    QLineEdit *m_net = nullptr;
    QLineEdit *m_harga = nullptr;
    QComboBox *m_mode = nullptr;
    QComboBox *m_rewardType = nullptr;
    QComboBox *m_hak = nullptr;
    QPushButton *m_triggerButton = nullptr;
    QPushButton *m_rewardButton = nullptr;
    QWidget *m_qtyRow = nullptr;
    QWidget *m_netRow = nullptr;
    QWidget *m_hargaRow = nullptr;
    QLabel *m_qtyError = nullptr;
    QLabel *m_netError = nullptr;
    QLabel *m_hargaError = nullptr;
    QLabel *m_preview = nullptr;
};
