#include "test_registry.h"
#include "typed_fields_scan.h"

#include <QDebug>
#include <QDir>
#include <QObject>
#include <QTest>

using TypedFieldsScan::Allowed;
using TypedFieldsScan::Source;

namespace {

QString sourceRoot()
{
    return QDir(qEnvironmentVariable("ZORVO_SOURCE_DIR")).absolutePath();
}

// Numbers typed into a field that are neither an amount nor a quantity, read
// as whole numbers on purpose, each by its file and its field or function.
const QList<Allowed> kWholeNumberFields {
    // The MySQL server's port: a TCP port, digits only.
    { QStringLiteral("app/screens/settings/db_settings_page.cpp"), QStringLiteral("m_port") },
    { QStringLiteral("app/screens/settings/db_settings_page.cpp"), QStringLiteral("validateForm") },
    // Points added, taken or moved by hand: whole points.
    { QStringLiteral("app/screens/customers/pelanggan_page.cpp"), QStringLiteral("wholeOf") },
    // The rental periods of the add-item popup: whole days, hours or months.
    { QStringLiteral("app/screens/checkout/tambah_produk_popup.cpp"), QStringLiteral("m_durasi") },
    // A worker's or salesman's commission percent, read as its form has always
    // stored it: a comma is the decimal sign and text that does not read is 0.
    { QStringLiteral("app/screens/users/staff_pages.cpp"), QStringLiteral("m_percent") },
};

QString listed(const QList<TypedFieldsScan::Finding> &found)
{
    QStringList lines;
    for (const auto &f : found)
        lines << f.text();
    return QStringLiteral("\n") + lines.join(u'\n');
}

} // namespace

// Every amount a user types is the live rupiah field or is read by
// TypedNumber::rupiah, every percent by TypedNumber::percent, every quantity
// by TypedNumber::quantity: a reader of its own reads "150.000,00" or "1,5"
// its own way.
class TstTypedFields : public QObject {
    Q_OBJECT

private slots:
    void programReadsTypedNumbersThroughTheSharedRules()
    {
        const QList<Source> sources = TypedFieldsScan::programSources(sourceRoot());
        QVERIFY2(sources.size() > 100, qPrintable(sourceRoot()));
        const auto found = TypedFieldsScan::scan(sources, kWholeNumberFields);
        // One line each: QtTest cuts a long failure message.
        for (const auto &f : found)
            qWarning().noquote() << f.text();
        QVERIFY2(
            found.isEmpty(), qPrintable(QStringLiteral("%1 readings of their own, listed above").arg(found.size())));
    }

    // Each listed field is still in its file: a stale entry would let a new
    // reading of the same name through.
    void listedFieldsExist()
    {
        for (const Allowed &a : kWholeNumberFields) {
            QFile f(QDir(sourceRoot()).absoluteFilePath(a.file));
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(a.file));
            QVERIFY2(QString::fromUtf8(f.readAll()).contains(a.name), qPrintable(a.file + u' ' + a.name));
        }
    }

    // files: path, text, path, text, …; expected: "path:line" of each finding.
    void plantedCases_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("expected");
        const QString page = QStringLiteral("app/screens/stock/contoh_page.cpp");

        QTest::newRow("controller converts the text a screen hands it")
            << QStringList { QStringLiteral("app/stock/contoh_controller.cpp"),
                   QStringLiteral("void ContohController::setHargaText(int row, const QString &text)\n"
                                  "{\n"
                                  "    QString t = text;\n"
                                  "    t.remove(u'.');\n"
                                  "    m_lines[row].harga = t.toLongLong();\n"
                                  "}\n"),
                   page,
                   QStringLiteral("void ContohPage::onChanged(QTableWidgetItem *item)\n"
                                  "{\n"
                                  "    m_controller.setHargaText(item->row(), item->text());\n"
                                  "}\n") }
            << QStringList { page + QStringLiteral(":3") };
        QTest::newRow("controller reads a field itself")
            << QStringList { QStringLiteral("app/stock/contoh_controller.cpp"),
                   QStringLiteral(
                       "void ContohController::save()\n{\n    m_qty = m_view->qtyField()->text().toDouble();\n}\n") }
            << QStringList { QStringLiteral("app/stock/contoh_controller.cpp:3") };
        QTest::newRow("displayText") << QStringList { page,
            QStringLiteral("void f()\n{\n    const int n = m_qty->displayText().toInt();\n}\n") }
                                     << QStringList { page + QStringLiteral(":3") };
        QTest::newRow("edited cell in setData") << QStringList { QStringLiteral("app/stock/contoh_model.cpp"),
            QStringLiteral("bool ContohModel::setData(const QModelIndex &index, const QVariant &value, int role)\n"
                           "{\n"
                           "    if (role != Qt::EditRole)\n"
                           "        return false;\n"
                           "    m_qty[index.row()] = value.toString().toInt();\n"
                           "    return true;\n"
                           "}\n") } << QStringList { QStringLiteral("app/stock/contoh_model.cpp:5") };
        QTest::newRow("edited cell's data().toString().toDouble()") << QStringList { page,
            QStringLiteral("void ContohPage::commit(const QModelIndex &index)\n"
                           "{\n"
                           "    const double harga = index.data(Qt::EditRole).toString().toDouble();\n"
                           "    m_c.setHarga(harga);\n"
                           "}\n") } << QStringList { page + QStringLiteral(":3") };
        QTest::newRow("std::stod") << QStringList { QStringLiteral("app/helpers/contoh.cpp"),
            QStringLiteral("double f(const std::string &s)\n{\n    return std::stod(s);\n}\n") }
                                   << QStringList { QStringLiteral("app/helpers/contoh.cpp:3") };
        QTest::newRow("strtod") << QStringList { QStringLiteral("host/contoh.cpp"),
            QStringLiteral("double f(const char *s)\n{\n    return strtod(s, nullptr);\n}\n") }
                                << QStringList { QStringLiteral("host/contoh.cpp:3") };
        QTest::newRow("a local variable of any name") << QStringList { page,
            QStringLiteral("void ContohPage::save()\n"
                           "{\n"
                           "    const QString zzz = ui->harga->text();\n"
                           "    QString digits;\n"
                           "    for (const QChar c : zzz)\n"
                           "        if (c.isDigit())\n"
                           "            digits += c;\n"
                           "    m_c.setHarga(digits.toLongLong());\n"
                           "}\n") } << QStringList { page + QStringLiteral(":8") };
        QTest::newRow("text of a text-changed signal") << QStringList { page,
            QStringLiteral("void ContohPage::build()\n"
                           "{\n"
                           "    connect(m_qty, &QLineEdit::textChanged, this, [this](const QString &typed) {\n"
                           "        m_c.setQty(typed.toDouble());\n"
                           "    });\n"
                           "}\n") } << QStringList { page + QStringLiteral(":4") };
        QTest::newRow("Rupiah::parse on a field")
            << QStringList { QStringLiteral("app/stock/contoh_controller.cpp"),
                   QStringLiteral("void ContohController::save()\n{\n"
                                  "    m_harga = Rupiah::parseWhole(m_view->harga()->text()).value_or(0);\n}\n") }
            << QStringList { QStringLiteral("app/stock/contoh_controller.cpp:3") };
        QTest::newRow("QIntValidator") << QStringList { page,
            QStringLiteral("void f()\n{\n    m_qty->setValidator(new QIntValidator(0, 999, m_qty));\n}\n") }
                                       << QStringList { page + QStringLiteral(":3") };
        QTest::newRow("QDoubleValidator") << QStringList { page,
            QStringLiteral("void f()\n{\n    auto *v = new QDoubleValidator(this);\n    m_qty->setValidator(v);\n}\n") }
                                          << QStringList { page + QStringLiteral(":3") };
        QTest::newRow("QRegularExpressionValidator with digits") << QStringList { page,
            QStringLiteral("void f()\n{\n    m_pin->setValidator(new QRegularExpressionValidator(\n"
                           "        QRegularExpression(QStringLiteral(\"[0-9]*\")), m_pin));\n}\n") }
                                                                 << QStringList { page + QStringLiteral(":3") };
        QTest::newRow("digit pattern kept in a variable")
            << QStringList { QStringLiteral("app/widgets/contoh_field.cpp"),
                   QStringLiteral("void Field::digits(int n)\n{\n"
                                  "    const QString pattern = QStringLiteral(\"[0-9]{0,%1}\").arg(n);\n"
                                  "    m_edit->setValidator(new "
                                  "QRegularExpressionValidator(QRegularExpression(pattern), m_edit));\n}\n") }
            << QStringList { QStringLiteral("app/widgets/contoh_field.cpp:4") };

        // What is not typed text.
        QTest::newRow("stored row value") << QStringList { page,
            QStringLiteral("void f(const Row &row)\n{\n"
                           "    const double harga = row.value(QStringLiteral(\"harga\")).toDouble();\n"
                           "    const QString s = row.value(QStringLiteral(\"qty\")).toString();\n"
                           "    m_qty = s.toDouble() + m_rows.cell(0, 2).toLongLong() + harga;\n"
                           "    m_name->setText(QString::number(m_obj.value(QStringLiteral(\"n\")).toInt()));\n}\n") }
                                          << QStringList {};
        QTest::newRow("the shared rules") << QStringList { page,
            QStringLiteral("void f()\n{\n"
                           "    const auto r = TypedNumber::rupiah(m_harga->text());\n"
                           "    const QString typed = m_qty->text();\n"
                           "    const auto q = TypedNumber::quantity(typed);\n"
                           "    if (NumberFields::show(m_error, r))\n"
                           "        m_c.setHarga(*r.value + m_rows.cell(0, 1).toDouble());\n}\n") }
                                          << QStringList {};
        QTest::newRow("a check box's state in setData") << QStringList { QStringLiteral("app/stock/contoh_model.cpp"),
            QStringLiteral("bool ContohModel::setData(const QModelIndex &index, const QVariant &value, int role)\n"
                           "{\n    m_on[index.row()] = value.toInt() == Qt::Checked;\n    return true;\n}\n") }
                                                        << QStringList {};
        QTest::newRow("a key looked up by typed text") << QStringList { page,
            QStringLiteral("void f()\n{\n"
                           "    const int n = m_repo.count(m_search->text()).toInt();\n"
                           "    const Rows rows = m_repo.find(m_search->text());\n"
                           "    m_total = rows.first().value(QStringLiteral(\"total\")).toDouble();\n}\n") }
                                                       << QStringList {};
        QTest::newRow("listed whole-number field") << QStringList {
            QStringLiteral("app/screens/settings/db_settings_page.cpp"),
            QStringLiteral("void DbSettingsPage::save()\n{\n    s.port = m_port->text().trimmed().toInt();\n}\n")
        } << QStringList {};
        QTest::newRow("the same field in another file is not listed") << QStringList { page,
            QStringLiteral("void ContohPage::save()\n{\n    s.port = m_port->text().trimmed().toInt();\n}\n") }
                                                                      << QStringList { page + QStringLiteral(":3") };
        QTest::newRow("comments and texts") << QStringList { page,
            QStringLiteral(
                "// m_qty->text().toDouble() reads \"1,5\" as 0\n"
                "void f()\n{\n    m_label->setText(QStringLiteral(\"std::stod(x) m_a->text().toInt()\"));\n}\n") }
                                            << QStringList {};
    }

    void plantedCases()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, expected);
        QList<Source> sources;
        for (qsizetype i = 0; i + 1 < files.size(); i += 2)
            sources.append({ files[i], files[i + 1] });
        QStringList where;
        const auto found = TypedFieldsScan::scan(sources, kWholeNumberFields);
        for (const auto &f : found)
            where << f.file + u':' + QString::number(f.line);
        QVERIFY2(where == expected, qPrintable(listed(found)));
    }
};

ZORVO_TEST(TstTypedFields)
#include "tst_typed_fields.moc"
