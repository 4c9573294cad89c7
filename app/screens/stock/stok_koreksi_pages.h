#pragma once

#include "database/write_key.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class ProdukPicker;

// "Konversi Stok": breaks a product's unit into a smaller one.
class KonversiPage : public QWidget {
    Q_OBJECT

public:
    explicit KonversiPage(QWidget *parent = nullptr);

private:
    void simpan();

    ProdukPicker *m_asal = nullptr;
    ProdukPicker *m_tujuan = nullptr;
    QLineEdit *m_qty = nullptr;
    QLineEdit *m_isi = nullptr;
    HeldWriteKey m_saveKey; // the conversion being saved, kept across presses
};

// "Penyesuaian Stok (Opname)": the counted stock replaces the recorded one.
class PenyesuaianStokPage : public QWidget {
    Q_OBJECT

public:
    explicit PenyesuaianStokPage(QWidget *parent = nullptr);

private:
    void simpan();

    ProdukPicker *m_produk = nullptr;
    QLineEdit *m_fisik = nullptr;
    QLineEdit *m_keterangan = nullptr;
    HeldWriteKey m_saveKey; // the count being saved, kept across presses
};
