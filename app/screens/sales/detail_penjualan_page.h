#pragma once

#include "database/database.h"

#include <QWidget>
#include <optional>

class QLabel;
class QHBoxLayout;
class QToolButton;
class QVBoxLayout;
class QDialog;

// "Detail Transaksi": one recorded sale with its lines, and the actions on
// it: reprint, share as text, image or PDF, cup labels and, for an
// administrator, deletion.
class DetailPenjualanPage : public QWidget {
    Q_OBJECT

public:
    explicit DetailPenjualanPage(qint64 penjualanId, QWidget *parent = nullptr);

    qint64 penjualanId() const { return m_id; }
    const std::optional<Row> &header() const { return m_header; }
    const Rows &lines() const { return m_lines; }
    void loadDetail();

    // The actions of the bar.
    void cetakStruk();
    void shareStruk();
    void shareFakturImage();
    void shareFakturPDF();
    void cetakLabelCup();
    void confirmDelete();

signals:
    // A deletion went through; the page closes after it.
    void deleted();

private:
    void checkPermissions();
    void rebuild();
    QWidget *buildHeaderCard();
    QWidget *buildSewaBlock();
    QWidget *buildLine(const Row &line);
    void rebuildButtons();
    void eksekusiCetak(bool onlyKonsumen, bool onlyDapur, bool forceRangkap);
    void openChoiceSheet(const QString &format, int sheets);
    void deletePenjualan();
    void showPhoto(const QString &label, const QString &path);

    qint64 m_id;
    std::optional<Row> m_header;
    Rows m_lines;
    Rows m_payments; // the split parts, for the receipt
    bool m_canReprint = false;
    bool m_isAdmin = false;
    QVBoxLayout *m_body = nullptr;
    QWidget *m_content = nullptr;
    QHBoxLayout *m_bar = nullptr;
    QWidget *m_barHolder = nullptr;
};
