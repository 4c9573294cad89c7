#include "test_registry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QObject>
#include <QRegularExpression>
#include <QTest>

namespace {

QString appSourceDir()
{
    return QDir(qEnvironmentVariable("ZORVO_SOURCE_DIR")).absoluteFilePath(QStringLiteral("app"));
}

// Numbers typed into a field that are neither an amount nor a quantity, read
// as whole numbers on purpose: the server port, the hours of a points rule,
// points added by hand, the rental periods of the add-item popup.
const QList<QPair<QString, QString>> kWholeNumberFields {
    { QStringLiteral("screens/settings/db_settings_page.cpp"), QStringLiteral("toInt(") },
    { QStringLiteral("screens/customers/poin_settings_page.cpp"), QStringLiteral("qint64 integerOf(") },
    { QStringLiteral("screens/customers/pelanggan_page.cpp"), QStringLiteral("qint64 wholeOf(") },
    { QStringLiteral("screens/checkout/tambah_produk_popup.cpp"), QStringLiteral("m_durasi->text().trimmed().toInt(") },
};

// A statement of a screen that turns typed text into a number by a
// conversion of its own, with the file and line it starts on.
struct Finding {
    QString file;
    int line = 0;
    QString statement;
};

QList<Finding> ownConversions()
{
    // Text of a field, or a text variable handed in, turned into a number.
    static const QRegularExpression conversion(
        QStringLiteral(R"re(\.(toDouble|toFloat|toInt|toUInt|toLong|toULong|toLongLong|toULongLong|toShort)\s*\()re"));
    static const QRegularExpression typedText(QStringLiteral(
        R"re(text\(\)|\b(text|t|typed|digits|kept|cleaned)\b\s*\.(trimmed\(\)\s*\.)?to|\b(text|digits)\)\s*\.to)re"));
    // The one rupiah parser is for stored and program-written text; screens
    // read what is typed through the field rules.
    static const QRegularExpression rupiahParse(QStringLiteral(R"re(Rupiah::parse(Whole)?\s*\()re"));
    QList<Finding> found;
    const QDir root(appSourceDir());
    for (const QString &area : { QStringLiteral("screens"), QStringLiteral("widgets") }) {
        QDirIterator it(root.absoluteFilePath(area), { QStringLiteral("*.cpp"), QStringLiteral("*.h") }, QDir::Files,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = root.relativeFilePath(path);
            if (relative == QLatin1String("widgets/currency_input_formatter.cpp"))
                continue; // the live rupiah field itself
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QString source = QString::fromUtf8(f.readAll());
            qsizetype start = 0;
            while (start < source.size()) {
                qsizetype end = source.indexOf(u';', start);
                if (end < 0)
                    end = source.size();
                const QString statement = source.mid(start, end - start);
                const bool own = (conversion.match(statement).hasMatch() && typedText.match(statement).hasMatch())
                    || rupiahParse.match(statement).hasMatch();
                if (own) {
                    // The statement itself or the function head just before it.
                    const QString context = source.mid(std::max<qsizetype>(0, start - 160), end - start + 160);
                    const bool allowed = std::any_of(kWholeNumberFields.cbegin(), kWholeNumberFields.cend(),
                        [&](const auto &a) { return a.first == relative && context.contains(a.second); });
                    if (!allowed) {
                        const qsizetype first = statement.indexOf(QRegularExpression(QStringLiteral("\\S")));
                        const int line = int(source.left(start + std::max<qsizetype>(first, 0)).count(u'\n')) + 1;
                        found.append({ relative, line, statement.simplified() });
                    }
                }
                start = end + 1;
            }
        }
    }
    return found;
}

} // namespace

// Every amount a user types is read by TypedNumber::rupiah (or percent), every
// quantity by TypedNumber::quantity: a screen that converts typed text on its
// own reads "150.000,00" or "1,5" its own way.
class TstTypedFields : public QObject {
    Q_OBJECT

private slots:
    void screensReadTypedNumbersThroughTheSharedRules()
    {
        QVERIFY2(QDir(appSourceDir()).exists(QStringLiteral("screens")), qPrintable(appSourceDir()));
        QStringList lines;
        for (const Finding &f : ownConversions())
            lines << QStringLiteral("%1:%2: %3").arg(f.file).arg(f.line).arg(f.statement.left(160));
        QVERIFY2(lines.isEmpty(), qPrintable(QStringLiteral("\n") + lines.join(u'\n')));
    }
};

ZORVO_TEST(TstTypedFields)
#include "tst_typed_fields.moc"
