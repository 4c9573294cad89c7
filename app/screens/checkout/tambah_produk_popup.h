#pragma once

#include "database/database.h"
#include "formats/typed_number.h"

#include "widgets/bottom_sheet.h"
#include <QVariant>

class PenjualanController;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPropertyAnimation;
class QPushButton;

// The add-item popup: price (when the cashier may change it), quantity,
// rental duration, serial numbers, a line discount as an amount or a
// percentage, a note and the credited worker, with the line's subtotal
// before and after the discount. Nothing reaches the cart before its button
// succeeds. A bottom sheet: frameless, rounded at the top, along the bottom
// edge of the window, sliding up when shown; dragging its handle down
// closes it without a change.
class TambahProdukPopup : public BottomSheet {
    Q_OBJECT

public:
    // `existingIndex`: the cart line being edited, or -1 for a new line.
    TambahProdukPopup(PenjualanController &controller, const Row &produk, int existingIndex, QWidget *parent = nullptr);

    double parseJumlah() const;
    TypedNumber::Reading jumlahReading() const;
    int parseDurasi() const;
    double parseHarga() const;
    TypedNumber::Reading hargaReading() const;
    // The line discount in rupiah, or the field message that refuses it.
    TypedNumber::Reading diskonReading(double gross) const;
    // The chosen serial numbers (serial-tracked products).
    const QStringList &imeis() const { return m_imeis; }
    void setImeis(const QStringList &imeis);
    void simpan();

    // Where the sheet rests: along the bottom of the parent's window.
    QRect restingGeometry() const override;
    // Shown and done sliding up.
    bool isPresented() const;

protected:
    int maxWidth() const override;
    void present() override;
    void windowChanged() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void plus();
    void minus();
    void updateHargaOtomatis(double qty);
    void setPercentMode(bool on);
    void updateSummary();

    PenjualanController &m_c;
    Row m_produk;
    int m_existing = -1;
    bool m_sewa = false;
    bool m_serial = false;
    bool m_percent = false;
    QString m_satuanDurasi;
    QStringList m_imeis;
    QString m_nominalText, m_percentText;
    QLineEdit *m_harga = nullptr, *m_jumlah = nullptr, *m_durasi = nullptr, *m_diskon = nullptr;
    QLabel *m_diskonLabel = nullptr, *m_subtotal = nullptr, *m_after = nullptr;
    QLabel *m_hargaError = nullptr, *m_diskonError = nullptr;
    QLabel *m_jumlahDibaca = nullptr, *m_jumlahError = nullptr;
    QPushButton *m_tabNominal = nullptr, *m_tabPersen = nullptr, *m_imeiBtn = nullptr;
    QPlainTextEdit *m_catatan = nullptr;
    QComboBox *m_pekerja = nullptr;
    QWidget *m_handle = nullptr;
    QWidget *m_body = nullptr;
    QPropertyAnimation *m_slide = nullptr;
    int m_dragFrom = -1;
};
