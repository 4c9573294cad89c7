#pragma once

#include "database/database.h"

#include <QWidget>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

// "Pengaturan Poin": the stored loyalty-point rules, switched on and off and
// their parameters edited, for users allowed to manage them.
class PoinSettingsPage : public QWidget {
    Q_OBJECT

public:
    explicit PoinSettingsPage(QWidget *parent = nullptr);

    void loadRules();
    const Rows &rules() const { return m_rules; }
    bool hasPermission() const { return m_hasPermission; }
    void showEditDialog(const QVariantMap &rule);
    void toggleRule(qint64 id, bool active);

    // A stored number as text: an integer without a decimal part, a real
    // number always with one (10000, 1.0, 1.5).
    static QString numberText(const QVariant &value);
    // The reward summary of a rule ("1 poin (kelipatan)", "2.0x poin").
    static QString rewardLabel(const QVariantMap &rule);

private:
    void rebuild();
    QWidget *ruleCard(const QVariantMap &rule);

    Rows m_rules;
    bool m_hasPermission = false;
    QStackedWidget *m_stack = nullptr;
    QVBoxLayout *m_cards = nullptr;
    QLabel *m_empty = nullptr;
};
