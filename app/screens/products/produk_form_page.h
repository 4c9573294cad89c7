#pragma once

#include "database/database.h"
#include "models/produk_form.h"

#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// The product editor: adds or changes one product or rental unit. Closes
// with finished(true) after a save; any other way out gives finished(false).
class ProdukFormPage : public QWidget {
    Q_OBJECT

public:
    struct Params {
        std::optional<Row> produkEdit;
        bool canCreate = false;
        bool canEdit = false;
        bool stokAlertEnabled = false;
        QString stokAlertMode = QStringLiteral("global");
        bool fiturImei = false;
        QString hargaTingkatMode = QStringLiteral("pelanggan");
        bool isKonsinyasi = false;
        std::optional<qint64> idPemasok;
        bool isSewa = false;

        // The signed-in user's grants and the shop's settings, for a new product.
        static Params fromSettings();
    };

    explicit ProdukFormPage(Params params, QWidget *parent = nullptr);
    ~ProdukFormPage() override;

    const Params &params() const { return m_params; }
    // For an opener that made the page through the screen catalogue: its own
    // presets, given before the page starts (before the event loop runs on).
    void setParams(Params params);
    bool isLoading() const { return m_loading; }

signals:
    void finished(bool saved);

private:
    void checkPermission();
    void loadInitialData();
    void buildForm();
    QWidget *buildBasicCard();
    QWidget *buildTierCard();
    QWidget *buildStockCard();
    QWidget *buildRentalCard();
    QWidget *buildPhotoCard();
    void refreshStockCard();
    void refreshPhoto();
    void updateDurasiLabels();
    void collectInputs();
    void simpanProduk();
    void pilihFoto();
    void close(bool saved);
    QString satuanName(const QString &fallback) const;

    Params m_params;
    ProdukForm m_form;
    Rows m_kategori;
    Rows m_pemasok;
    Rows m_satuan;
    bool m_loading = true;
    bool m_finished = false;
    std::optional<QString> m_replacedPhoto; // removed once the new one is saved

    QLabel *m_title = nullptr;
    QStackedWidget *m_stack = nullptr;
    QVBoxLayout *m_cards = nullptr;
    QLineEdit *m_barcode = nullptr;
    QLineEdit *m_nama = nullptr;
    QComboBox *m_kategoriBox = nullptr;
    QComboBox *m_satuanBox = nullptr;
    QLineEdit *m_hargaJual = nullptr;
    QLabel *m_hargaJualLabel = nullptr;
    QComboBox *m_durasiBox = nullptr;
    QLineEdit *m_denda = nullptr;
    QLabel *m_dendaLabel = nullptr;
    QLineEdit *m_harga2 = nullptr;
    QLineEdit *m_harga3 = nullptr;
    QLineEdit *m_minQty1 = nullptr;
    QLineEdit *m_hargaQty1 = nullptr;
    QLineEdit *m_minQty2 = nullptr;
    QLineEdit *m_hargaQty2 = nullptr;
    QWidget *m_stockBody = nullptr;
    QCheckBox *m_useStock = nullptr;
    QWidget *m_stockDetails = nullptr;
    QLineEdit *m_modal = nullptr;
    QLineEdit *m_batasStok = nullptr;
    QLabel *m_stokSaatIni = nullptr;
    QCheckBox *m_serial = nullptr;
    QCheckBox *m_konsinyasi = nullptr;
    QComboBox *m_pemasokBox = nullptr;
    QLabel *m_pemasokLabel = nullptr;
    QLineEdit *m_jumlahUnit = nullptr;
    QPushButton *m_foto = nullptr;
    QPushButton *m_simpan = nullptr;
};
