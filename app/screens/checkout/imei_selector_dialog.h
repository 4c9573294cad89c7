#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>
#include <optional>

class PenjualanController;
class QLabel;
class QLineEdit;
class QListWidget;

// "Pilih IMEI / SN": ticks serial numbers of a product from those in stock,
// by list, search or a scanned code (the scanner page or a wedge scanner). Numbers that other lines of the cart
// already hold are not offered.
class ImeiSelectorDialog : public QDialog {
    Q_OBJECT

public:
    ImeiSelectorDialog(const QStringList &choices, const QStringList &chosen, QWidget *parent = nullptr);

    // Opens the picker for the product; `done` gets the chosen list, or
    // nothing when the cashier cancelled. `excludeLine`: the cart line being
    // edited, whose own numbers stay on offer (-1 for none).
    static void pilih(QWidget *from, PenjualanController &controller, qint64 idProduk, const QStringList &chosen,
        int excludeLine, std::function<void(const std::optional<QStringList> &)> done);

    const QStringList &chosen() const { return m_chosen; }
    // A code from a scanner: chosen when it is on offer.
    void scan(const QString &code);
    // Shows the scanner page; the code it reads is taken as by scan().
    void openScanner();

private:
    void fill();

    QStringList m_choices;
    QStringList m_chosen;
    QLineEdit *m_search = nullptr;
    QListWidget *m_list = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_empty = nullptr;
};
