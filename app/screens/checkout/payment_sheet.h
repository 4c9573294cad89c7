#pragma once

#include "database/database.h"

#include <QDialog>
#include <functional>
#include <optional>

class PenjualanController;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The payment sheet over the sales screen: the bill, the rental contract,
// an old-debt instalment, split or single payment with its cash type, the
// invoice discount, savings and change into savings, then "Pending",
// "Simpan" or "Cetak". Every value it edits lives in the checkout controller.
class PaymentSheet : public QDialog {
    Q_OBJECT

public:
    PaymentSheet(PenjualanController &controller, QWidget *parent = nullptr);

    // The picture a photo tile takes (a file path, or empty when none was
    // chosen); a file chooser by default.
    using PhotoPicker = std::function<QString(QWidget *parent)>;
    static void setPhotoPicker(PhotoPicker picker);

    std::optional<qint64> selectedJenisKasId() const { return m_selectedJenisKasId; }
    bool validateBeforeSubmit();
    void addSplitPayment();
    // `debtConfirmed`: the cashier answered that a short payment is a debt.
    void submit(bool cetak, bool debtConfirmed = false);

private:
    void build();
    // The rental contract's section, and its refresh while a rental is in the cart.
    void buildSewa();
    void refreshSewa();
    static constexpr int kWidth = 520;
    static constexpr int kMaxHeight = 640;
    void refresh();
    void fitHeight();
    void recalculate();
    bool isGuest() const;
    void writeBayar(double value);
    void takePhoto(bool identitas);
    void setTabungan(bool on, bool fromSwitch);

    PenjualanController &m_c;
    QList<QPair<qint64, QString>> m_activeJenisKas;
    std::optional<qint64> m_selectedJenisKasId;
    bool m_editKonsumen = false;
    bool m_refreshing = false;
    int m_fitted = -1; // the content height the window was last fitted to

    QWidget *m_body = nullptr;
    QLabel *m_total = nullptr;
    QFrame *m_sewaBox = nullptr;
    QFrame *m_konsumenCard = nullptr;
    QLabel *m_konsumenText = nullptr;
    QWidget *m_konsumenForm = nullptr;
    QLabel *m_konsumenHint = nullptr;
    QPushButton *m_selesai = nullptr;
    QLineEdit *m_sewaNama = nullptr, *m_sewaNoHp = nullptr;
    QListWidget *m_sewaSaran = nullptr;
    QDateTimeEdit *m_kembali = nullptr;
    QComboBox *m_jaminan = nullptr;
    QLineEdit *m_detailJaminan = nullptr;
    QPushButton *m_fotoIdentitas = nullptr, *m_fotoPenyewa = nullptr;
    QPushButton *m_hapusIdentitas = nullptr, *m_hapusPenyewa = nullptr;
    QFrame *m_hutangBox = nullptr;
    QCheckBox *m_hutangCheck = nullptr;
    QLabel *m_hutangSisa = nullptr;
    QLineEdit *m_cicilan = nullptr;
    QCheckBox *m_split = nullptr;
    QLineEdit *m_diskon = nullptr;
    QLabel *m_diskonError = nullptr;
    QLabel *m_pajakLabel = nullptr, *m_pajak = nullptr, *m_layananLabel = nullptr, *m_layanan = nullptr;
    QFrame *m_splitBox = nullptr;
    QVBoxLayout *m_splitEntries = nullptr;
    QLabel *m_splitTotal = nullptr;
    QComboBox *m_splitKas = nullptr;
    QLineEdit *m_splitNominal = nullptr;
    QPushButton *m_isiSisa = nullptr;
    QWidget *m_singleBox = nullptr;
    QComboBox *m_kas = nullptr;
    QWidget *m_chips = nullptr;
    QLabel *m_bayarLabel = nullptr;
    QLineEdit *m_bayar = nullptr;
    QPlainTextEdit *m_catatan = nullptr;
    QFrame *m_tabunganBox = nullptr;
    QLabel *m_saldo = nullptr;
    QCheckBox *m_tabungan = nullptr;
    QWidget *m_tabunganRow = nullptr;
    QLineEdit *m_tabunganField = nullptr;
    QFrame *m_kembalianBox = nullptr;
    QLabel *m_kembalianLabel = nullptr, *m_kembalian = nullptr;
    QCheckBox *m_keTabungan = nullptr;
    QPushButton *m_pending = nullptr, *m_simpan = nullptr, *m_cetak = nullptr;
};
