/*
 * Checks how CoaModel, JurnalModel and JurnalDetailModel are read from database rows and written
 * back, without opening a database. For the reading tests Qt Test calls the function ending in
 * _data first and then runs the test once for each row it added. The writing tests build their
 * models in place and look at which keys toMap gives. Together they fix the defaults for absent,
 * null and unreadable values, and the rule that an id appears in the map only once it is set.
 */
#include "test_registry.h"

#include "models/coa_model.h"
#include "models/jurnal_model.h"
#include "report_fixture.h"

#include <QTest>

namespace {

} // namespace

class TstAccountingRecords : public QObject {
    Q_OBJECT

private slots:
    // Rows of the local file carry numbers, rows of the server may carry text.
    void accountFromRow_data()
    {
        // The id is a QVariant so that an invalid one can stand for "no id expected"; the other
        // columns always have a definite value because the model falls back to a default.
        QTest::addColumn<QVariantMap>("row");
        QTest::addColumn<QVariant>("id");
        QTest::addColumn<QString>("tipe");
        QTest::addColumn<QString>("saldoNormal");
        QTest::addColumn<qint64>("isSystem");
        QTest::newRow("numbers") << QVariantMap { { S("id"), 7 }, { S("kode_akun"), S("1-1001") },
            { S("tipe"), S("ASET") }, { S("saldo_normal"), S("DEBIT") }, { S("is_system"), 1 } }
                                 << QVariant(qint64(7)) << S("ASET") << S("DEBIT") << qint64(1);
        // saldo_normal is left out here, and DEBIT is expected as its default.
        QTest::newRow("text") << QVariantMap { { S("id"), S("7") }, { S("tipe"), S("BEBAN") },
            { S("is_system"), S("1") } }
                              << QVariant(qint64(7)) << S("BEBAN") << S("DEBIT") << qint64(1);
        QTest::newRow("defaults") << QVariantMap { { S("kode_akun"), S("9-9") } } << QVariant() << S("ASET")
                                  << S("DEBIT") << qint64(0);
        // A key that is present but null must give the same result as a key that is absent.
        QTest::newRow("nulls") << QVariantMap { { S("id"), QVariant() }, { S("tipe"), QVariant() },
            { S("is_system"), QVariant() } }
                               << QVariant() << S("ASET") << S("DEBIT") << qint64(0);
        // Text must be a whole number to count as an integer. "1.0" is not cut down to 1: the id
        // stays unset and is_system falls back to 0.
        QTest::newRow("not whole") << QVariantMap { { S("id"), S("1.0") }, { S("is_system"), S("1.0") } } << QVariant()
                                   << S("ASET") << S("DEBIT") << qint64(0);
        QTest::newRow("not a number") << QVariantMap { { S("id"), S("abc") }, { S("is_system"), S("ya") } }
                                      << QVariant() << S("ASET") << S("DEBIT") << qint64(0);
    }
    void accountFromRow()
    {
        QFETCH(QVariantMap, row);
        QFETCH(QVariant, id);
        QFETCH(QString, tipe);
        QFETCH(QString, saldoNormal);
        QFETCH(qint64, isSystem);
        const CoaModel m = CoaModel::fromMap(row);
        // Presence is compared first, then the value. Reading the optional without the check would
        // be undefined for the rows that expect no id.
        QCOMPARE(m.id.has_value(), id.isValid());
        if (m.id)
            QCOMPARE(*m.id, id.toLongLong());
        QCOMPARE(m.tipe, tipe);
        QCOMPARE(m.saldoNormal, saldoNormal);
        QCOMPARE(m.isSystem, isSystem);
        // For a row without kode_akun the lookup gives an invalid QVariant, whose text is empty,
        // so the expected value is then an empty string.
        QCOMPARE(m.kodeAkun, row.value(S("kode_akun")).toString());
        QCOMPARE(m.namaAkun, QString());
        // None of the data rows has created_at, so the optional must stay empty instead of holding
        // an empty text.
        QVERIFY(!m.createdAt);
    }

    void accountToRow()
    {
        CoaModel m;
        m.kodeAkun = S("6-2001");
        m.namaAkun = S("Beban Iklan");
        m.tipe = S("BEBAN");
        const QVariantMap fresh = m.toMap();
        // QVariantMap keeps its keys sorted, so the expected list is alphabetical. id and
        // created_at are absent because neither is set yet, while saldo_normal is there although
        // the test never assigned it.
        QCOMPARE(fresh.keys(),
            (QStringList { S("is_system"), S("kode_akun"), S("nama_akun"), S("saldo_normal"), S("tipe") }));
        m.id = 12;
        m.createdAt = S("2026-03-01T10:00:00.000");
        const QVariantMap stored = m.toMap();
        QCOMPARE(stored.value(S("id")).toLongLong(), 12);
        QCOMPARE(stored.value(S("created_at")).toString(), S("2026-03-01T10:00:00.000"));
        // Reading the stored map and writing it again must give the same map, which would fail if
        // either direction dropped or renamed a column.
        QCOMPARE(CoaModel::fromMap(stored).toMap(), stored);
    }

    void voucherFromRow_data()
    {
        QTest::addColumn<QVariantMap>("row");
        QTest::addColumn<QString>("tipe");
        QTest::addColumn<qint64>("idReferensi");
        QTest::addColumn<double>("debit");
        QTest::addColumn<bool>("hasKeterangan");
        QTest::newRow("numbers") << QVariantMap { { S("tipe_referensi"), S("PENJUALAN") }, { S("id_referensi"), 125 },
            { S("total_debit"), 15000.5 }, { S("keterangan"), S("Nota") } }
                                 << S("PENJUALAN") << qint64(125) << 15000.5 << true;
        QTest::newRow("text") << QVariantMap { { S("tipe_referensi"), S("BIAYA") }, { S("id_referensi"), S("9") },
            { S("total_debit"), S("15000.5") } }
                              << S("BIAYA") << qint64(9) << 15000.5 << false;
        // An empty row reads as a MANUAL voucher with reference 0 and no amount.
        QTest::newRow("missing") << QVariantMap {} << S("MANUAL") << qint64(0) << 0.0 << false;
        // Bad numbers fall back to zero without an error: "1.0" is refused as a whole number, and
        // "banyak" is no number at all.
        QTest::newRow("unreadable") << QVariantMap { { S("id_referensi"), S("1.0") },
            { S("total_debit"), S("banyak") } }
                                    << S("MANUAL") << qint64(0) << 0.0 << false;
    }
    void voucherFromRow()
    {
        QFETCH(QVariantMap, row);
        QFETCH(QString, tipe);
        QFETCH(qint64, idReferensi);
        QFETCH(double, debit);
        QFETCH(bool, hasKeterangan);
        const JurnalModel m = JurnalModel::fromMap(row);
        QCOMPARE(m.tipeReferensi, tipe);
        QCOMPARE(m.idReferensi, idReferensi);
        QCOMPARE(m.totalDebit, debit);
        QCOMPARE(m.keterangan.has_value(), hasKeterangan);
        // Unlike the optional created_at of an account, these two are plain strings, so an absent
        // column reads as empty text.
        QCOMPARE(m.noJurnal, QString());
        QCOMPARE(m.createdAt, QString());
    }

    void voucherToRowLeavesLinesOut()
    {
        // The line mixes text, numbers and a null, as one row might: the debit "2500" must become
        // 2500.0 and the null kredit 0.0.
        JurnalDetailModel line = JurnalDetailModel::fromMap({ { S("id_jurnal"), S("3") }, { S("id_coa"), 4 },
            { S("kode_akun"), S("1-1001") }, { S("debit"), S("2500") }, { S("kredit"), QVariant() } });
        QCOMPARE(line.idJurnal, 3);
        QCOMPARE(line.idCoa, 4);
        QCOMPARE(line.debit, 2500.0);
        QCOMPARE(line.kredit, 0.0);
        QVERIFY(!line.catatan);
        QVERIFY(!line.toMap().contains(S("id")));
        // This holds both for a null under the key and for a key that is not there.
        QVERIFY(line.toMap().value(S("catatan")).isNull());
        QCOMPARE(JurnalDetailModel::fromMap({ { S("id_coa"), S("1.0") } }).idCoa, 0);

        JurnalModel v = JurnalModel::fromMap({ { S("no_jurnal"), S("JRN-MNL-1") } }, { line, line });
        QCOMPARE(v.details.size(), 2);
        const QVariantMap map = v.toMap();
        // The list has no key for the two lines, so the map can go to the voucher table as it is.
        // keterangan is listed although it was never set, whereas id is missing until it gets a
        // value.
        QCOMPARE(map.keys(),
            (QStringList { S("created_at"), S("id_referensi"), S("keterangan"), S("no_jurnal"), S("tanggal"),
                S("tipe_referensi"), S("total_debit"), S("total_kredit") }));
        v.id = 5;
        QCOMPARE(v.toMap().value(S("id")).toLongLong(), 5);
    }
};

ZORVO_TEST(TstAccountingRecords)
#include "tst_accounting_records.moc"
