#pragma once

#include <QDialog>
#include <QVariantMap>
#include <QWidget>

#include <functional>

class LabelProdukModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class RowTable;

// The label menu: product labels and the label settings.
class LabelMenuPage : public QWidget {
    Q_OBJECT

public:
    explicit LabelMenuPage(QWidget *parent = nullptr);
};

// Pick a product, see its label, choose the copies and print.
class CetakLabelProdukPage : public QWidget {
    Q_OBJECT

public:
    // The active products, newest first; tests hand their own loader.
    using Loader = std::function<RowTable()>;
    explicit CetakLabelProdukPage(QWidget *parent = nullptr, Loader loader = {});

    LabelProdukModel *model() const { return m_model; }
    bool isLoading() const { return m_loading; }
    // The print dialog of a shown row.
    void showPrintDialog(int row);

private:
    void loadProduk();
    void showState();

    Loader m_loader;
    LabelProdukModel *m_model = nullptr;
    QLineEdit *m_search = nullptr;
    QStackedWidget *m_stack = nullptr;
    QListView *m_list = nullptr;
    bool m_loading = true;
};

// The preview of one product's label and the number of copies.
class LabelPrintDialog : public QDialog {
    Q_OBJECT

public:
    LabelPrintDialog(const QString &barcode, const QString &name, double price, QWidget *parent);

    int quantity() const { return m_quantity; }
    QImage preview() const { return m_preview; }

private:
    void setQuantity(int quantity);

    QString m_barcode;
    QString m_name;
    double m_price;
    QImage m_preview;
    int m_quantity = 1;
    QLabel *m_count = nullptr;
};

// The label settings: feed lines, dashed line, code and design; stored on "Simpan Pengaturan".
class LabelSettingsPage : public QWidget {
    Q_OBJECT

public:
    explicit LabelSettingsPage(QWidget *parent = nullptr);

private:
    void loadSettings();
    void saveSettings();
    void showValues();

    int m_feed = 3;
    bool m_garisPutus = true;
    bool m_cetakBarcode = true;
    QString m_template = QStringLiteral("template1");
    QLabel *m_feedValue = nullptr;
    QCheckBox *m_garis = nullptr;
    QCheckBox *m_barcode = nullptr;
    QWidget *m_templateRow = nullptr;
    QComboBox *m_templateBox = nullptr;
};
