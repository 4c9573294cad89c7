/*
 * Loads a branch report from the branch's downloaded copy without blocking the window. startLoad()
 * takes the choices on screen through reader(); readCopy() opens the copy and runs the read on a
 * worker thread, then brings an Apply back to the window's thread. Each load raises m_generation,
 * and a result whose number is no longer the newest is dropped, so a slow old load cannot
 * overwrite a newer one.
 */
#include "branch_report_page.h"

#include "branch_reports/branch_report_data.h"
#include "branches/branch_copies.h"
#include "database/db_error.h"
#include "widgets/screen_guard.h"

#include <QDebug>
#include <QPushButton>

BranchReportPage::BranchReportPage(const QString &title, const QString &objectName, Options options, QVariantMap cabang,
    QStringList tables, QString logPrefix, QWidget *parent)
    : ReportPage(title, objectName, std::move(options), parent)
    , m_cabang(std::move(cabang))
    , m_tables(std::move(tables))
    , m_logPrefix(std::move(logPrefix))
{
    if (auto *excel = findChild<QPushButton *>(QStringLiteral("reportExportExcel")))
        excel->setText(QStringLiteral("Excel / CSV"));
}

void BranchReportPage::readCopy(const QStringList &tables, Reader read, std::function<void(const QString &)> failed)
{
    // Opening and reading fail separately: an opening error passes its reason on as it is, a
    // reading error is first put through readFailureText(). This runs on the worker, so failed is
    // not called here but inside the Apply that is returned.
    auto work = [cabang = m_cabang, tables, read = std::move(read), failed = std::move(failed),
                    prefix = m_logPrefix]() -> Apply {
        std::unique_ptr<SqliteDatabase> db;
        try {
            db = BranchReportData::openOwnCopy(cabang, tables);
        } catch (...) {
            const QString why = errorText(std::current_exception());
            qWarning().noquote() << prefix + why;
            return [failed, why] { failed(why); };
        }
        try {
            Apply apply;
            BranchCopies::readWithTimeLimit(*db, [&] { apply = read(*db); });
            return apply;
        } catch (...) {
            // The tables are there, so a failing read is a copy of another
            // version (a column missing), a damaged file or one too slow.
            const QString why = errorText(std::current_exception());
            qWarning().noquote() << prefix + why;
            return [failed, why] {
                failed(QStringLiteral("Data cabang tidak dapat dibaca: ") + BranchCopies::readFailureText(why));
            };
        }
    };
    BranchCopies::runOffThread(this, [this, work = std::move(work)]() -> Apply {
        // work() runs while this lambda is being built, so still on the worker; only the finished
        // apply runs on the window's thread, under ScreenGuard.
        return [this, apply = work()] { ScreenGuard::run(this, apply); };
    });
}

void BranchReportPage::startLoad()
{
    // Only the newest load reaches the page; an older one still running is
    // let finish unseen.
    const quint64 generation = ++m_generation;
    // A period that ends before it starts holds nothing: said, never shown
    // as a period without sales.
    if (options().period == Period::Range && startDate() > endDate()) {
        // The generation has already been raised, so a load still running cannot replace this
        // message later.
        finishLoad(QStringLiteral("Tanggal awal (%1) setelah tanggal akhir (%2). Pilih tanggal awal yang sama dengan "
                                  "atau sebelum tanggal akhir.")
                       .arg(startDate().toString(QStringLiteral("dd/MM/yyyy")),
                           endDate().toString(QStringLiteral("dd/MM/yyyy"))));
        return;
    }
    Reader read = reader();
    readCopy(
        m_tables,
        [this, generation, read = std::move(read)](Database &db) -> Apply {
            Apply apply = read(db);
            return [this, generation, apply = std::move(apply)] {
                if (generation != m_generation)
                    return;
                apply();
                finishLoad(std::nullopt);
            };
        },
        [this, generation](const QString &why) {
            if (generation == m_generation)
                finishLoad(why);
        });
}
