/*
 * Declares a form widget whose text inputs are paired with summary labels and, for four of them,
 * error labels; flags record refused access and a running save, and the logo path is held apart
 * from the inputs.
 */
#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedLayout;

// "Info Toko": the store profile (name, address, region, phone, default tax,
// receipt footer and the receipt logo). The only writer of its keys.
class InfoTokoPage : public QWidget {
    Q_OBJECT

public:
    explicit InfoTokoPage(QWidget *parent = nullptr);

    bool isDenied() const { return m_denied; }
    QString alamatLengkap() const;

signals:
    void backRequested();

private:
    QWidget *buildContent();
    bool checkPermission();
    void loadData();
    void simpanData();
    void pilihLogo();
    void importLogo(const QString &path);
    void hapusLogo();
    void showLogoPreview();
    void refreshSummary();
    void pilihProvinsi();
    // The callback defaults to an empty std::function, and calling an empty one throws
    // std::bad_function_call, so test it before use.
    void pilihKabupaten(std::function<void()> afterChoice = {});
    void pilihKecamatan();
    void openAppSettings();
    void setSaving(bool saving);

    bool m_denied = false;
    bool m_saving = false;
    // No value and an empty string are two different states, so test has_value() before
    // dereferencing. It starts without a value.
    std::optional<QString> m_logoPath;
    bool m_fiturSalesman = false;
    bool m_fiturZorvoSesi = false;

    QStackedLayout *m_stack = nullptr;
    QPushButton *m_logoBox = nullptr;
    QLabel *m_summaryName = nullptr;
    QLabel *m_summaryAddress = nullptr;
    QPushButton *m_hapusLogo = nullptr;
    QLineEdit *m_nama = nullptr;
    QPlainTextEdit *m_alamat = nullptr;
    QLineEdit *m_provinsi = nullptr;
    QLineEdit *m_kabupaten = nullptr;
    QLineEdit *m_kecamatan = nullptr;
    QLineEdit *m_hp = nullptr;
    QLineEdit *m_pajak = nullptr;
    QPlainTextEdit *m_footer = nullptr;
    QLabel *m_namaError = nullptr;
    QLabel *m_alamatError = nullptr;
    QLabel *m_hpError = nullptr;
    QLabel *m_pajakError = nullptr;
    QPushButton *m_save = nullptr;
};
