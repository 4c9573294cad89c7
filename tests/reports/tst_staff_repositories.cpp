/*
 * Runs one set of staff checks over two kinds of people and two engines. reposFor builds both
 * repositories for the opened database, and Repos::people wraps the chosen one in a People, whose
 * three functions are all the tests call. The tests cover sorting, hiding by is_active, bringing a
 * person back, and updates that hit no row or name an unknown column.
 */
#include "engines.h"
#include "report_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "repositories/mysql/mysql_pekerja_repository.h"
#include "repositories/mysql/mysql_salesman_repository.h"
#include "repositories/sqlite/sqlite_pekerja_repository.h"
#include "repositories/sqlite/sqlite_salesman_repository.h"

#include <QTest>

namespace {

// The two repositories behind one shape, so one table of cases serves both.
struct People {
    // True also returns people whose is_active is 0; false leaves them out.
    std::function<Rows(bool)> list;
    std::function<qint64(const QVariantMap &)> insert;
    std::function<int(qint64, const QVariantMap &)> update;
};

struct Repos {
    std::unique_ptr<BasePekerjaRepository> pekerja;
    std::unique_ptr<BaseSalesmanRepository> salesman;
    // The functions capture this Repos by pointer. It must stay in place, neither moved nor
    // destroyed, while the returned People is in use, so call this on the variable that the test
    // keeps.
    People people(const QString &kind)
    {
        if (kind == QLatin1String("pekerja"))
            return { [this](bool all) { return pekerja->getAllPekerja(all); },
                [this](const QVariantMap &m) { return pekerja->insertPekerja(m); },
                [this](qint64 id, const QVariantMap &m) { return pekerja->updatePekerja(id, m); } };
        // Reached for every kind other than pekerja, so a misspelt kind would silently test the
        // salesman repository.
        return { [this](bool all) { return salesman->getAllSalesman(all); },
            [this](const QVariantMap &m) { return salesman->insertSalesman(m); },
            [this](qint64 id, const QVariantMap &m) { return salesman->updateSalesman(id, m); } };
    }
};

// Returning by value is fine here because the repositories hold a source that refers to db, not to
// r. The database must outlive the result.
Repos reposFor(Database &db)
{
    DatabaseSource source = [&db]() -> Database & { return db; };
    Repos r;
    if (db.engine() == QLatin1String("mysql")) {
        r.pekerja = std::make_unique<MysqlPekerjaRepository>(source);
        r.salesman = std::make_unique<MysqlSalesmanRepository>(source);
    } else {
        r.pekerja = std::make_unique<SqlitePekerjaRepository>(source);
        r.salesman = std::make_unique<SqliteSalesmanRepository>(source);
    }
    return r;
}

QVariantMap person(const char *nama)
{
    return { { S("nama"), S(nama) }, { S("alamat"), S("Jl. Mawar") }, { S("persentase_komisi"), 2.5 },
        { S("is_active"), 1 } };
}

} // namespace

class TstStaffRepositories : public zt::TestCase {
    Q_OBJECT

private:
    // Two engines times two kinds make four rows, named like "pekerja sqlite". The values are
    // streamed in the order the columns were added, engine before kind, and Qt Test aborts on a
    // type mismatch but cannot notice two swapped strings.
    static void addRows()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("kind");
        for (const char *engine : { "sqlite", "mysql" }) {
            for (const char *kind : { "pekerja", "salesman" })
                QTest::newRow(QByteArray(QByteArray(kind) + ' ' + engine).constData())
                    << QString::fromLatin1(engine) << QString::fromLatin1(kind);
        }
    }

private slots:
    void listingAndRemoval_data() { addRows(); }
    void listingAndRemoval()
    {
        QFETCH(QString, engine);
        QFETCH(QString, kind);
        auto db = ZT_OPEN_ENGINE(engine);
        Repos repos = reposFor(*db);
        People p = repos.people(kind);
        const qint64 eko = p.insert(person("Eko"));
        const qint64 andi1 = p.insert(person("Andi"));
        const qint64 andi2 = p.insert(person("Andi"));
        QVERIFY(eko > 0 && andi1 > 0 && andi2 > andi1);
        // Sorted by name, then by id: both Andi rows precede Eko, who was inserted first, and the
        // older Andi leads.
        QCOMPARE(zt::render(p.list(false), { S("id"), S("nama") }),
            (QStringList { QStringLiteral("%1|Andi").arg(andi1), QStringLiteral("%1|Andi").arg(andi2),
                QStringLiteral("%1|Eko").arg(eko) }));
        // Removal is only a flag: the row stays and drops out of the default listing.
        QCOMPARE(p.update(andi1, { { S("is_active"), 0 } }), 1);
        QCOMPARE(zt::render(p.list(false), { S("nama") }), (QStringList { S("Andi"), S("Eko") }));
        // The commission reports still list him.
        QCOMPARE(zt::render(p.list(true), { S("nama"), S("is_active") }),
            (QStringList { S("Andi|0"), S("Andi|1"), S("Eko|1") }));
        // Saving the form again brings him back.
        QVariantMap form = person("Andi");
        // The form carries is_active 1 from person(), which is what makes him visible again,
        // together with the new commission.
        form.insert(S("persentase_komisi"), 3.0);
        QCOMPARE(p.update(andi1, form), 1);
        QCOMPARE(p.list(false).size(), 3);
        const Rows all = p.list(true);
        // The first row is andi1, the Andi with the lower id, so this reads the person just saved.
        QCOMPARE(all.first().value(S("persentase_komisi")).toDouble(), 3.0);
        QCOMPARE(all.first().value(S("alamat")).toString(), S("Jl. Mawar"));
    }

    void updateOfMissingId_data() { addRows(); }
    void updateOfMissingId()
    {
        QFETCH(QString, engine);
        QFETCH(QString, kind);
        auto db = ZT_OPEN_ENGINE(engine);
        Repos repos = reposFor(*db);
        People p = repos.people(kind);
        // The server reports 1 once the statement ran; the local file counts rows.
        QCOMPARE(p.update(999, { { S("nama"), S("X") } }), engine == QLatin1String("mysql") ? 1 : 0);
        // The return value of 1 on MySQL does not mean a row was written; the full listing shows
        // that the update created nobody.
        QVERIFY(p.list(true).isEmpty());
        // The table is empty, so id 1 matches nothing. The exception has to come from the unknown
        // column name, not from the row.
        QVERIFY_THROWS_EXCEPTION(DbError, p.update(1, { { S("bogus"), 1 } }));
    }
};

ZORVO_TEST(TstStaffRepositories)
#include "tst_staff_repositories.moc"
