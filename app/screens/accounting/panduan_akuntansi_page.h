#pragma once

#include <QWidget>

// "Panduan & Belajar Akuntansi Toko": the fixed guide to the books for a shop
// owner; the same for every shop and user.
class PanduanAkuntansiPage : public QWidget {
    Q_OBJECT

public:
    explicit PanduanAkuntansiPage(QWidget *parent = nullptr);
};
