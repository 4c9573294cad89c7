/*
 * Offers customer look-ups, debt and savings figures, and savings movements through a handle asked
 * of the source when needed. The three savings writes meet in moveSavings, each handing it a
 * filled Movement.
 */
#pragma once

#include "base_konsumen_repository.h"
#include "database/database_source.h"

// The customer repository over either engine's handle.
class SqlKonsumenRepository : public BaseKonsumenRepository {
public:
    explicit SqlKonsumenRepository(DatabaseSource source);

    Rows getAllKonsumen() override;
    Rows getKonsumenByNoHp(const QString &noHp) override;
    Rows cariKonsumenByNama(const QString &text) override;
    qint64 insertKonsumen(const Row &row) override;
    int updateKonsumen(qint64 id, const Row &row) override;
    int deleteKonsumen(qint64 id) override;

    double getHutangLama(const QString &noHp) override;
    double getSaldoTabungan(qint64 idKonsumen) override;
    double getTabunganKembaliEdit(qint64 idKonsumen, qint64 idPenjualan) override;
    double getTotalSemuaTabungan() override;
    Rows getMutasiTabungan(qint64 idKonsumen, int limit = 100) override;

    void setorTabungan(const SetorTabunganRequest &request) override;
    void tarikTabungan(const TarikTabunganRequest &request) override;
    void pakaiTabunganBelanja(const PakaiTabunganRequest &request) override;

protected:
    // Asks the source each time instead of keeping a reference, so a method that needs the handle
    // for several steps takes it once.
    Database &db() { return m_source(); }

private:
    enum class Direction { In, Out };
    // One savings movement before its checks. The nominal carries no sign: direction decides
    // between credit and debit. Ids left empty mean none, and insufficientMessage is used only
    // when money goes out.
    struct Movement {
        qint64 idKonsumen = 0;
        double nominal = 0;
        Direction direction = Direction::In;
        QString jenis;
        QString jenisKas;
        QVariant idPenjualan;
        QVariant sessionId;
        QString catatan;
        QVariant createdBy;
        QString insufficientMessage;
        QString writeKey;
    };
    void moveSavings(const Movement &m);

    DatabaseSource m_source;
};
