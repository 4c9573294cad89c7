#pragma once

#include "settings/app_settings.h"

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QStackedLayout;

// "Pengaturan Aplikasi": the store-wide feature switches and modes, the theme
// colours and the usage-report consent, saved together by
// "Simpan Pengaturan"; plus the rows that act at once (receipt design,
// database engine, clearing data, demo data).
class PengaturanAplikasiPage : public QWidget {
    Q_OBJECT

public:
    explicit PengaturanAplikasiPage(QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }

signals:
    void backRequested();

private:
    QWidget *buildForm();
    void loadData();
    void showValues();
    void updateVisibility();
    void simpanData();
    // A shown number field: its value, or a message under it and nullopt.
    enum class Kind { Percent, Rupiah, Quantity };
    // The field's value by the reading rule of its kind, or nothing with its
    // message shown under it.
    std::optional<double> numberOf(QLineEdit *edit, QLabel *error, double fallback, Kind kind);
    void pickColor(const QColor &current, std::function<void(const QColor &)> onChosen);
    void confirmAndClearData(bool withProducts);
    void generateDemo();
    void deleteDemo();
    void setSaving(bool saving);

    // What was loaded or last stored, to ask before unstored changes go.
    QString storedState() const;
    QString m_stored;

    AppSettings m_values;
    bool m_loading = true;
    bool m_loadFailed = false;
    bool m_saving = false;
    bool m_consent = false;

    QStackedLayout *m_stack = nullptr;
    QCheckBox *m_split = nullptr;
    QCheckBox *m_sesi = nullptr;
    QCheckBox *m_service = nullptr;
    QWidget *m_serviceRow = nullptr;
    QComboBox *m_serviceMode = nullptr;
    QLabel *m_serviceValueLabel = nullptr;
    QLineEdit *m_serviceValue = nullptr;
    QLabel *m_serviceValueError = nullptr;
    QCheckBox *m_salesman = nullptr;
    QCheckBox *m_pekerja = nullptr;
    QWidget *m_komisiRow = nullptr;
    QLineEdit *m_komisi = nullptr;
    QLabel *m_komisiError = nullptr;
    QCheckBox *m_imei = nullptr;
    QCheckBox *m_sewa = nullptr;
    QCheckBox *m_stokAlert = nullptr;
    QWidget *m_stokBlock = nullptr;
    QRadioButton *m_stokGlobal = nullptr;
    QRadioButton *m_stokPerProduk = nullptr;
    QWidget *m_stokQtyRow = nullptr;
    QLineEdit *m_stokQty = nullptr;
    QLabel *m_stokQtyError = nullptr;
    QComboBox *m_hargaMode = nullptr;
    QComboBox *m_cariMode = nullptr;
    QPushButton *m_colorButtons[3] = {};
    QLabel *m_colorTexts[3] = {};
    QCheckBox *m_telemetry = nullptr;
    QPushButton *m_save = nullptr;
    QScrollArea *m_scroll = nullptr;
};
