/*
 * Gives the accounting screen tests a running application and a short way to fill its books.
 * Building a Session shows the window, signs an admin in and goes to the main page; after that
 * push opens a screen by its class name. The voucher helpers are static and write through the
 * application's own repository, so an open page shows new vouchers only once it reads again.
 */
#pragma once

#include "../shell/shell_fixture.h"
#include "database/database_provider.h"
#include "my_app.h"
#include "page_load_ui.h"
#include "repositories/base/base_akuntansi_repository.h"
#include "screens/shell/screen_catalog.h"
#include "widgets/awesome_helper.h"
#include "widgets/awesome_toast.h"

#include <QTest>

namespace zt_books {

using zt_shell::ShellSession;

// The application on the local file, an admin signed in, and helpers to
// write vouchers straight into the books.
class Session {
public:
    Session()
        : session(false)
    {
        app.resize(1100, 760);
        app.show();
        // Permissions and sign-in come before the main page is pushed, so the shell is built for a
        // user who is already known.
        ShellSession::preparePermissions();
        ShellSession::signIn(QStringLiteral("user_admin"), QStringLiteral("admin"), QStringLiteral("Pengguna admin"));
        app.pushReplacementNamed(QStringLiteral("/main"));
        ShellSession::settle();
    }

    static Database &db() { return DatabaseProvider::instance().database(); }

    // Returns once the screen has settled and loaded, or null if the screen on top is not a T.
    // Callers check the pointer before using it.
    template<class T> T *push(const QString &className)
    {
        app.push(ScreenCatalog::create(className));
        ShellSession::settle();
        zt::ui::loaded(app.currentScreen());
        return qobject_cast<T *>(app.currentScreen());
    }
    QString toast() const
    {
        AwesomeToast *t = AwesomeHelper::currentToast(AwesomeHelper::toastHost(app.currentScreen()));
        return t ? t->message() : QString();
    }

    static qint64 coaId(const QString &kode)
    {
        return db().scalar(QStringLiteral("SELECT id FROM coa WHERE kode_akun = ?"), { kode }).toLongLong();
    }

    // One manual voucher on `tanggal`: debit `dr`, credit `cr`, the same amount.
    static void voucher(const QString &tanggal, const QString &dr, const QString &cr, double amount,
        const QString &keterangan = QStringLiteral("Uji"))
    {
        // Static, so numbers go on across the sessions of one run and no voucher number comes up
        // twice.
        static int n = 0;
        JurnalModel j;
        j.noJurnal = QStringLiteral("JRN-UJI-%1").arg(++n);
        j.tanggal = tanggal;
        j.keterangan = keterangan;
        j.totalDebit = amount;
        j.totalKredit = amount;
        j.createdAt = tanggal + QStringLiteral("T08:00:00.000");
        JurnalDetailModel d;
        d.idCoa = coaId(dr);
        d.kodeAkun = dr;
        d.namaAkun = dr;
        d.debit = amount;
        JurnalDetailModel k;
        k.idCoa = coaId(cr);
        k.kodeAkun = cr;
        k.namaAkun = cr;
        k.kredit = amount;
        repo().insertJurnal(j, { d, k });
    }
    // A single line, for books that do not balance.
    static void oneLine(const QString &tanggal, const QString &kode, double debit, double kredit)
    {
        static int n = 0;
        JurnalModel j;
        j.noJurnal = QStringLiteral("JRN-SATU-%1").arg(++n);
        j.tanggal = tanggal;
        j.totalDebit = debit;
        j.totalKredit = kredit;
        j.createdAt = tanggal + QStringLiteral("T08:00:00.000");
        JurnalDetailModel d;
        d.idCoa = coaId(kode);
        d.kodeAkun = kode;
        d.namaAkun = kode;
        d.debit = debit;
        d.kredit = kredit;
        repo().insertJurnal(j, { d });
    }
    static BaseAkuntansiRepository &repo();

    // Declared before app, so it is built first and destroyed last.
    ShellSession session;
    MyApp app { AppConfig {} };
};

} // namespace zt_books
