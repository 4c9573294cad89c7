/*
 * Runs the TypedFieldsScan check over the program's sources and expects no place that turns typed
 * text into a number by its own means. The other half tests the check itself: the sources are
 * copied to a temporary directory, and each data row plants code into files of that copy, scans
 * it, and puts the files back. The lines reported must equal the lines marked with kFound, so a
 * missed finding and a false one both fail. Planted code is scanned as text and not compiled,
 * which is why it may use names that nothing declares.
 */
#include "test_registry.h"
#include "typed_fields_scan.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using TypedFieldsScan::Allowed;
using TypedFieldsScan::Source;

namespace {

// The root comes from the environment. If the variable is unset the path is empty, which QDir
// takes as the working directory, so the scan would run over whatever lies there.
QString sourceRoot()
{
    return QDir(qEnvironmentVariable("ZORVO_SOURCE_DIR")).absolutePath();
}

// Numbers typed into a field that are neither an amount nor a quantity, read
// as whole numbers on purpose, each by its file and its field or the
// function of its file it is handed to.
const QList<Allowed> kWholeNumberFields {
    // The MySQL server's port: a TCP port, digits only.
    { QStringLiteral("app/screens/settings/db_settings_page.cpp"), QStringLiteral("m_port") },
};

// Starts with a line break so that the findings begin below the message they are appended to. An
// empty list gives just that break.
QString listed(const QList<TypedFieldsScan::Finding> &found)
{
    QStringList lines;
    for (const auto &f : found)
        lines << f.text();
    return QStringLiteral("\n") + lines.join(u'\n');
}

// Marks the line of a planted case where the check must report it.
const QString kFound = QStringLiteral("// found");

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
        // A wrong root yields few or no sources, and a scan of nothing finds nothing. Asking for
        // more than 100 files keeps that from passing, and the message names the root that was
        // used.
        QVERIFY2(sources.size() > 100, qPrintable(sourceRoot()));
        const auto found = TypedFieldsScan::scan(sources, kWholeNumberFields);
        // One line each: QtTest cuts a long failure message.
        for (const auto &f : found)
            qWarning().noquote() << f.text();
        // The message carries just the count, because the findings have already gone out as
        // warnings.
        QVERIFY2(
            found.isEmpty(), qPrintable(QStringLiteral("%1 readings of their own, listed above").arg(found.size())));
    }

    // Each listed field is still in its file: a stale entry would let a new
    // reading of the same name through.
    void listedFieldsExist()
    {
        // Reads the real source tree and not the copy, since the list describes the program
        // itself.
        for (const Allowed &a : kWholeNumberFields) {
            QFile f(QDir(sourceRoot()).absoluteFilePath(a.file));
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(a.file));
            QVERIFY2(QString::fromUtf8(f.readAll()).contains(a.name), qPrintable(a.file + u' ' + a.name));
        }
    }

    // A copy of the program's own sources, each case planted into real
    // files of it: what the check finds there is what it finds in the
    // program.
    void initTestCase()
    {
        // QtTest calls initTestCase before the test functions, wherever it stands in the class,
        // and runs none of them if it fails. The copy is therefore complete before the first case
        // is planted.
        QVERIFY(m_copy.isValid());
        const QDir root(sourceRoot());
        // Paths are kept relative to the root, so app/stock/x.cpp lands at app/stock/x.cpp under
        // the copy. The planted cases name their files by these same relative paths.
        for (const QString &top : { QStringLiteral("app"), QStringLiteral("host") }) {
            QDirIterator it(root.absoluteFilePath(top), { QStringLiteral("*.cpp"), QStringLiteral("*.h") }, QDir::Files,
                QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString from = it.next();
                const QString relative = root.relativeFilePath(from);
                const QString to = QDir(m_copy.path()).absoluteFilePath(relative);
                // QFile::copy does not create directories, so the parent must exist first. mkpath
                // also succeeds when the directory is already there, as it is for the second file
                // of a folder.
                QVERIFY(QDir().mkpath(QFileInfo(to).absolutePath()));
                QVERIFY(QFile::copy(from, to));
            }
        }
    }

    // plants: file, the line the case goes after (empty: at the end), the
    // case; … Each line that holds kFound is where a finding is expected.
    void plantedCases_data()
    {
        // One flat list holds the plants in threes, and a row may have several threes. A row
        // without a kFound marker expects no finding at all, which is how the permitted forms
        // further down are tested.
        QTest::addColumn<QStringList>("plants");
        const QString page = QStringLiteral("app/screens/stock/pemasok_page.cpp");
        const QString pageHeader = QStringLiteral("app/screens/stock/pemasok_page.h");
        const QString purchase = QStringLiteral("app/screens/stock/pembelian_page.cpp");
        const QString controller = QStringLiteral("app/stock/pembelian_controller.cpp");
        const QString controllerHeader = QStringLiteral("app/stock/pembelian_controller.h");
        const QString model = QStringLiteral("app/stock/konsinyasi_setoran_model.cpp");
        const QString form = QStringLiteral("app/models/produk_form.cpp");
        // Used as the line to plant after, so that a planted class lands inside the file's unnamed
        // namespace. The file must hold this text directly followed by a line break.
        const QString anonymous = QStringLiteral("namespace {");

        // When text is passed as a plain QString argument, the finding belongs to the call that
        // hands over the field's text, not to the toLongLong inside the controller. The marker is
        // therefore in the page, and the controller's lines carry none.
        QTest::newRow("controller converts the text a screen hands it") << QStringList { controller, QString(),
            QStringLiteral("void PembelianController::plantedHargaText(int row, const QString &text)\n"
                           "{\n"
                           "    QString t = text;\n"
                           "    t.remove(u'.');\n"
                           "    m_planted[row] = t.toLongLong();\n"
                           "}\n"),
            purchase, QString(),
            QStringLiteral("void PembelianPage::plantedChanged()\n"
                           "{\n"
                           "    m_controller.plantedHargaText(0, m_search->text()); // found\n"
                           "}\n") };
        // Here the field is reached through a getter on the view and converted on the spot, so the
        // controller's own line is the finding.
        QTest::newRow("controller reads a field itself") << QStringList { controller, QString(),
            QStringLiteral("void PembelianController::plantedSave()\n"
                           "{\n"
                           "    m_planted = m_view->qtyField()->text().toDouble(); // found\n"
                           "}\n") };
        QTest::newRow("displayText") << QStringList { page, QString(),
            QStringLiteral("void PemasokPage::plantedCount()\n{\n"
                           "    const int n = m_search->displayText().toInt(); // found\n}\n") };
        // The value a view passes to setData under Qt::EditRole is what was entered in the cell,
        // so converting it counts even though no line edit is in sight.
        QTest::newRow("edited cell in setData") << QStringList { model, QString(),
            QStringLiteral(
                "bool KonsinyasiSetoranModel::setData(const QModelIndex &index, const QVariant &value, int role)\n"
                "{\n"
                "    if (role != Qt::EditRole)\n"
                "        return false;\n"
                "    m_planted[index.row()] = value.toString().toInt(); // found\n"
                "    return true;\n"
                "}\n") };
        QTest::newRow("edited cell's data().toString().toDouble()") << QStringList { purchase, QString(),
            QStringLiteral("void PembelianPage::plantedCommit(const QModelIndex &index)\n"
                           "{\n"
                           "    const double harga = index.data(Qt::EditRole).toString().toDouble(); // found\n"
                           "    m_controller.setPlanted(harga);\n"
                           "}\n") };
        // Edit role, no role and display role each count. index.data() without an argument means
        // Qt::DisplayRole, and the text shown in a cell is treated like the text typed into it.
        QTest::newRow("edited cell's data(role) converted straight") << QStringList { purchase, QString(),
            QStringLiteral("void PembelianPage::plantedCommit(QTableWidgetItem *item, const QModelIndex &index)\n"
                           "{\n"
                           "    m_controller.setPlanted(item->data(Qt::EditRole).toDouble()); // found\n"
                           "    const qint64 qty = index.data().toLongLong(); // found\n"
                           "    m_controller.setPlanted(qty + index.data(Qt::DisplayRole).toInt()); // found\n"
                           "}\n") };
        // No field appears here: the call of std::stod is a finding by itself, whatever its
        // argument is. The strtod row below expects the same, in a file under host.
        QTest::newRow("std::stod") << QStringList { QStringLiteral("app/helpers/points_helper.cpp"), QString(),
            QStringLiteral("double plantedRead(const std::string &s)\n{\n    return std::stod(s); // found\n}\n") };
        QTest::newRow("strtod") << QStringList { QStringLiteral("host/app_window.cpp"), QString(),
            QStringLiteral("double plantedRead(const char *s)\n{\n    return strtod(s, nullptr); // found\n}\n") };
        // The text passes through a loop variable and a second string before it is converted. None
        // of the names hints at an amount, so the check has to follow the assignments, including
        // the += inside the loop.
        QTest::newRow("a local variable of any name") << QStringList { page, QString(),
            QStringLiteral("void PemasokPage::plantedSave()\n"
                           "{\n"
                           "    const QString zzz = m_search->text();\n"
                           "    QString digits;\n"
                           "    for (const QChar c : zzz)\n"
                           "        if (c.isDigit())\n"
                           "            digits += c;\n"
                           "    m_planted = digits.toLongLong(); // found\n"
                           "}\n") };
        // The typed text arrives as the parameter of a lambda connected to textChanged, with no
        // text() call to start from.
        QTest::newRow("text of a text-changed signal") << QStringList { page, QString(),
            QStringLiteral("void PemasokPage::plantedBuild()\n"
                           "{\n"
                           "    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &typed) {\n"
                           "        m_planted = typed.toDouble(); // found\n"
                           "    });\n"
                           "}\n") };
        // Reading a field through Rupiah::parseWhole directly counts as well; TypedNumber is the
        // way in that the rules allow.
        QTest::newRow("Rupiah::parse on a field") << QStringList { controller, QString(),
            QStringLiteral("void PembelianController::plantedSave()\n{\n"
                           "    m_planted = Rupiah::parseWhole(m_view->harga()->text()).value_or(0); // found\n}\n") };
        QTest::newRow("QIntValidator") << QStringList { page, QString(),
            QStringLiteral("void PemasokPage::plantedField()\n{\n"
                           "    m_search->setValidator(new QIntValidator(0, 999, m_search)); // found\n}\n") };
        // The finding is where the validator is created, not where it is set on the field, so
        // keeping it in a variable first does not move it.
        QTest::newRow("QDoubleValidator") << QStringList { page, QString(),
            QStringLiteral("void PemasokPage::plantedField()\n{\n"
                           "    auto *v = new QDoubleValidator(this); // found\n    m_search->setValidator(v);\n}\n") };
        // The digits stand on the line after the marker: the finding belongs to the line that
        // creates the validator, although its pattern is spread over the next one.
        QTest::newRow("QRegularExpressionValidator with digits") << QStringList { page, QString(),
            QStringLiteral("void PemasokPage::plantedField()\n{\n"
                           "    m_search->setValidator(new QRegularExpressionValidator( // found\n"
                           "        QRegularExpression(QStringLiteral(\"[0-9]*\")), m_search));\n}\n") };
        // The pattern reaches the validator through a variable and an arg() call. The last two
        // pieces of the literal have no line break between them, so the marker ends up on the
        // setValidator line.
        QTest::newRow("digit pattern kept in a variable")
            << QStringList { QStringLiteral("app/widgets/form_rules.cpp"), QString(),
                   QStringLiteral(
                       "void plantedDigits(QLineEdit *edit, int n)\n{\n"
                       "    const QString pattern = QStringLiteral(\"[0-9]{0,%1}\").arg(n);\n"
                       "    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit)); "
                       "// found\n}\n") };
        // Deriving from QValidator is enough for a finding. The body has no digits and no
        // conversion, so nothing else in the case could trigger it.
        QTest::newRow("a QValidator of its own") << QStringList { page, anonymous,
            QStringLiteral("class PlantedValidator : public QValidator { // found\n"
                           "public:\n"
                           "    State validate(QString &input, int &) const override\n"
                           "    {\n"
                           "        return input.isEmpty() ? Acceptable : Intermediate;\n"
                           "    }\n"
                           "};\n") };
        // Each spin box is reported where it is created, and the value() calls that read them
        // later are not reported again.
        QTest::newRow("spin boxes") << QStringList { purchase, QString(),
            QStringLiteral("void PembelianPage::plantedQty()\n"
                           "{\n"
                           "    auto *qty = new QDoubleSpinBox(this); // found\n"
                           "    auto *pieces = new QSpinBox(this); // found\n"
                           "    m_controller.setPlanted(qty->value() + pieces->value());\n"
                           "}\n") };
        // In a Qt input mask 9 and 0 stand for digits and A for a letter. The first two masks are
        // findings, one written in place and one kept in a variable, while the last accepts
        // letters alone and must pass.
        QTest::newRow("an input mask of digits") << QStringList { page, QString(),
            QStringLiteral("void PemasokPage::plantedMask()\n{\n"
                           "    m_search->setInputMask(QStringLiteral(\"999.999.999\")); // found\n"
                           "    const QString mask = QStringLiteral(\"0000\");\n"
                           "    m_search->setInputMask(mask); // found\n"
                           "    m_search->setInputMask(QStringLiteral(\">AAAA\"));\n}\n") };
        QTest::newRow("QInputDialog number prompts") << QStringList { purchase, QString(),
            QStringLiteral(
                "void PembelianPage::plantedAsk()\n"
                "{\n"
                "    bool ok = false;\n"
                "    const int n = QInputDialog::getInt(this, QString(), QString(), 1, 0, 99, 1, &ok); // found\n"
                "    const double h = QInputDialog::getDouble(this, QString(), QString()); // found\n"
                "    const QString t = QInputDialog::getText(this, QString(), QString());\n"
                "    m_controller.setPlanted(n + h + t.toDouble()); // found\n"
                "}\n") };

        // Typed text followed out of the function it was read in.
        QTest::newRow("kept in a member, converted in another function")
            << QStringList { pageHeader, QStringLiteral("    QLineEdit *m_search = nullptr;"),
                   QStringLiteral("    QString m_plantedHarga;\n"), page, QString(),
                   QStringLiteral("void PemasokPage::plantedKeep()\n"
                                  "{\n"
                                  "    m_plantedHarga = m_search->text().trimmed();\n"
                                  "}\n"
                                  "\n"
                                  "void PemasokPage::plantedUse()\n"
                                  "{\n"
                                  "    m_planted = m_plantedHarga.toLongLong(); // found\n"
                                  "}\n") };
        // Through a struct the finding falls on the conversion in the controller, unlike a plain
        // QString argument, where it falls on the caller. Just qty receives typed text, and
        // harga.size() is no conversion, so the line after the marker must stay unreported.
        QTest::newRow("a struct of field texts a controller converts")
            << QStringList { controllerHeader, QStringLiteral("class PembelianController : public QObject {"),
                   QStringLiteral("    struct PlantedTexts {\n        QString harga;\n        QString qty;\n    };\n"),
                   purchase, QString(),
                   QStringLiteral("void PembelianPage::plantedSend()\n"
                                  "{\n"
                                  "    PembelianController::PlantedTexts texts;\n"
                                  "    texts.qty = m_search->text();\n"
                                  "    m_controller.plantedSimpan(texts);\n"
                                  "}\n"),
                   controller, QString(),
                   QStringLiteral("void PembelianController::plantedSimpan(const PlantedTexts &t)\n"
                                  "{\n"
                                  "    m_planted = t.qty.toDouble(); // found\n"
                                  "    m_planted += t.harga.size();\n"
                                  "}\n") };
        // With braces the members are filled by position: the second value, the field's text, goes
        // to qty. The check must also see that texts is another name for t. The line holds two
        // conversions but must be reported once.
        QTest::newRow("a struct of field texts made with braces")
            << QStringList { controllerHeader, QStringLiteral("class PembelianController : public QObject {"),
                   QStringLiteral("    struct PlantedTexts {\n        QString harga;\n        QString qty;\n    };\n"),
                   purchase, QString(),
                   QStringLiteral("void PembelianPage::plantedSend()\n"
                                  "{\n"
                                  "    m_controller.plantedSimpan(PembelianController::PlantedTexts { QString(), "
                                  "m_catatan->text() });\n"
                                  "}\n"),
                   controller, QString(),
                   QStringLiteral("void PembelianController::plantedSimpan(const PlantedTexts &t)\n"
                                  "{\n"
                                  "    const auto &texts = t;\n"
                                  "    m_planted = texts.qty.toDouble() + t.harga.toDouble(); // found\n"
                                  "}\n") };
        // The case neither declares nor fills hargaJual and denda, yet converting them is a
        // finding both inside a method of the form and through a reference to it. Using kategoriId
        // without a conversion adds nothing.
        QTest::newRow("the product editor's field texts") << QStringList { form, QString(),
            QStringLiteral("double ProdukForm::plantedHarga() const\n"
                           "{\n"
                           "    return hargaJual.toDouble(); // found\n"
                           "}\n"
                           "\n"
                           "double plantedDenda(const ProdukForm &form)\n"
                           "{\n"
                           "    return form.denda.toDouble() + form.kategoriId; // found\n"
                           "}\n") };
        // The getter that returns the text is not reported; the conversion of its result in the
        // other file is. The second call reaches the view through a function's result, so the
        // check cannot depend on a variable called view.
        QTest::newRow("returned by a view's getter") << QStringList { purchase, QString(),
            QStringLiteral("QString PembelianPage::plantedHargaText() const\n"
                           "{\n"
                           "    return m_search->text().trimmed();\n"
                           "}\n"),
            controller, QString(),
            QStringLiteral("void PembelianController::plantedRead(PembelianPage *view)\n"
                           "{\n"
                           "    m_planted = view->plantedHargaText().toDouble(); // found\n"
                           "    m_planted += m_viewOf()->plantedHargaText().toInt(); // found\n"
                           "}\n") };
        // As with the controller method in the first row, the calls that pass the field's text are
        // the findings and the helpers' bodies are not. One helper is called with its namespace
        // and the other without, and the second converts through QLocale instead of a QString
        // method.
        QTest::newRow("handed to a free helper in another file")
            << QStringList { QStringLiteral("app/screens/cash/cash_ui.cpp"), QString(),
                   QStringLiteral("namespace cash_ui {\n\n"
                                  "double plantedQty(const QString &text)\n"
                                  "{\n"
                                  "    return text.trimmed().toDouble();\n"
                                  "}\n\n"
                                  "} // namespace cash_ui\n"),
                   QStringLiteral("app/stock/row_list_model.cpp"), QString(),
                   QStringLiteral("double plantedAmount(const QString &text)\n"
                                  "{\n"
                                  "    return QLocale().toDouble(text);\n"
                                  "}\n"),
                   purchase, QString(),
                   QStringLiteral("void PembelianPage::plantedHand()\n"
                                  "{\n"
                                  "    m_controller.setPlanted(cash_ui::plantedQty(m_search->text())); // found\n"
                                  "    m_controller.setPlanted(plantedAmount(m_catatan->text())); // found\n"
                                  "}\n") };
        // The listed field may be converted directly or through a local variable. On the middle
        // line m_port is allowed but m_host is not, so one permitted reading must not excuse the
        // rest of its line.
        QTest::newRow("a listed field allows its own conversion alone")
            << QStringList { QStringLiteral("app/screens/settings/db_settings_page.cpp"), QString(),
                   QStringLiteral("void DbSettingsPage::plantedSave()\n"
                                  "{\n"
                                  "    s.port = m_port->text().trimmed().toInt();\n"
                                  "    s.port = m_port->text().toInt() + m_host->text().toInt(); // found\n"
                                  "    const QString port = m_port->text();\n"
                                  "    s.port = port.toInt();\n"
                                  "}\n") };
        // An entry of the list holds for its file and name together: m_port in another page is an
        // ordinary field.
        QTest::newRow("the same field in another file is not listed") << QStringList { page, QString(),
            QStringLiteral(
                "void PemasokPage::plantedSave()\n{\n    s.port = m_port->text().trimmed().toInt(); // found\n}\n") };

        // What is not typed text.
        QTest::newRow("stored row value") << QStringList { page, QString(),
            QStringLiteral(
                "void PemasokPage::plantedRow(const Row &row)\n{\n"
                "    const double harga = row.value(QStringLiteral(\"harga\")).toDouble();\n"
                "    const QString s = row.value(QStringLiteral(\"qty\")).toString();\n"
                "    m_planted = s.toDouble() + m_rows->cell(0, 2).toLongLong() + harga;\n"
                "    m_search->setText(QString::number(m_obj.value(QStringLiteral(\"n\")).toInt()));\n}\n") };
        // Typed text handed to TypedNumber passes, whether straight from the field or through a
        // local variable, and the numbers taken from the results may then be used freely.
        QTest::newRow("the shared rules") << QStringList { purchase, QString(),
            QStringLiteral("void PembelianPage::plantedRules()\n{\n"
                           "    const auto r = TypedNumber::rupiah(m_search->text());\n"
                           "    const QString typed = m_catatan->text();\n"
                           "    const auto q = TypedNumber::quantity(typed);\n"
                           "    if (NumberFields::show(m_error, r))\n"
                           "        m_controller.setPlanted(*r.value + q.valueOr(0));\n}\n") };
        // Item data and roles from Qt::UserRole upwards hold what the program stored, not what was
        // typed, so converting them is allowed. currentText could be typed text, but here it is
        // passed on unconverted.
        QTest::newRow("ids stored on combo items and in a model's roles") << QStringList { purchase, QString(),
            QStringLiteral("void PembelianPage::plantedIds(QComboBox *box, const QModelIndex &index)\n{\n"
                           "    const qint64 id = box->currentData().toLongLong();\n"
                           "    const int other = box->itemData(1).toInt();\n"
                           "    const qint64 row = index.data(Qt::UserRole + 1).toLongLong();\n"
                           "    const QString shown = box->currentText();\n"
                           "    m_controller.pick(id + other + row, shown);\n}\n") };
        // The counterpart of the edited cell above: comparing value.toInt() with Qt::Checked reads
        // a check state, so setData must not be reported for every conversion of its value.
        QTest::newRow("a check box's state in setData") << QStringList { model, QString(),
            QStringLiteral(
                "bool KonsinyasiSetoranModel::setData(const QModelIndex &index, const QVariant &value, int role)\n"
                "{\n    m_on[index.row()] = value.toInt() == Qt::Checked;\n    return true;\n}\n") };
        // Typed text goes in as a search key and stored data comes out. The conversions apply to
        // the results, so being an argument of a call must not make that call's result typed text.
        QTest::newRow("a key looked up by typed text") << QStringList { page, QString(),
            QStringLiteral("void PemasokPage::plantedLookUp()\n{\n"
                           "    const int n = repo().count(m_search->text()).toInt();\n"
                           "    const RowTable rows = repo().cariPemasok(m_search->text());\n"
                           "    m_planted = n + rows.cell(0, 1).toDouble();\n}\n") };
        // plantedValue reads a field but returns a double made by the shared rules. Its result is
        // no longer typed text, even when it is formatted and put back into the field.
        QTest::newRow("a getter that returns a number, a setter that stores text") << QStringList { page, QString(),
            QStringLiteral("double PemasokPage::plantedValue() const\n{\n"
                           "    return TypedNumber::quantity(m_search->text()).valueOr(0);\n}\n\n"
                           "void PemasokPage::plantedUse()\n{\n"
                           "    m_planted = plantedValue();\n"
                           "    m_search->setText(QString::number(plantedValue()));\n}\n") };
        // The text() calls belong to the return of the sorting lambda. If they were credited to
        // plantedTip, its tool tip would pass for typed text and the toInt at the end would be
        // reported by mistake.
        QTest::newRow("what a lambda inside a function returns is the lambda's") << QStringList { page, QString(),
            QStringLiteral("QString PemasokPage::plantedTip() const\n{\n"
                           "    QList<QLineEdit *> edits { m_search };\n"
                           "    std::sort(edits.begin(), edits.end(), [](QLineEdit *a, QLineEdit *b) {\n"
                           "        return a->text() < b->text();\n"
                           "    });\n"
                           "    return m_empty->toolTip();\n}\n\n"
                           "void PemasokPage::plantedUse()\n{\n"
                           "    m_planted = plantedTip().toInt();\n}\n") };
        // Conversions that stand in a comment or inside a string literal are not code and must be
        // ignored.
        QTest::newRow("comments and texts") << QStringList { page, QString(),
            QStringLiteral("// m_search->text().toDouble() reads \"1,5\" as 0\n"
                           "void PemasokPage::plantedLabel()\n{\n"
                           "    m_empty->setText(QStringLiteral(\"std::stod(x) m_a->text().toInt()\"));\n}\n") };
    }

    void plantedCases()
    {
        QFETCH(QStringList, plants);
        QHash<QString, QString> planted;
        // Steps through the plants in threes: file, line to follow, code. The bound i + 2 keeps
        // all three indexes inside the list, so an incomplete group at the end is passed over.
        for (qsizetype i = 0; i + 2 < plants.size(); i += 3) {
            const QString &file = plants[i];
            // A file is read once per row. A second plant for it goes into the text that already
            // holds the first, so neither is lost.
            if (!planted.contains(file)) {
                QFile f(QDir(m_copy.path()).absoluteFilePath(file));
                QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(file));
                planted.insert(file, QString::fromUtf8(f.readAll()));
            }
            QString &text = planted[file];
            const QString &after = plants[i + 1];
            if (after.isEmpty()) {
                // The break in front keeps the case off the file's last line, which may not end
                // with one.
                text += u'\n' + plants[i + 2];
            } else {
                // The first match followed directly by a line break is taken. The case goes in
                // just behind that break: for a line of 11 characters found at 100, at 112.
                const qsizetype at = text.indexOf(after + u'\n');
                QVERIFY2(at >= 0, qPrintable(file + QStringLiteral(": no line ") + after));
                text.insert(at + after.size() + 1, plants[i + 2]);
            }
        }
        QStringList expected;
        QHash<QString, QString> originals;
        for (auto it = planted.cbegin(); it != planted.cend(); ++it) {
            const QStringList lines = it.value().split(u'\n');
            for (int n = 0; n < lines.size(); ++n) {
                if (lines[n].contains(kFound))
                    expected << it.key() + u':' + QString::number(n + 1);
            }
            QFile f(QDir(m_copy.path()).absoluteFilePath(it.key()));
            QVERIFY(f.open(QIODevice::ReadOnly));
            // The untouched text has to be saved before the file is reopened with Truncate, which
            // empties it.
            originals.insert(it.key(), QString::fromUtf8(f.readAll()));
            f.close();
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(it.value().toUtf8());
        }
        // The whole copy is scanned, not just the planted files, so that text can be followed from
        // one file to another. A finding in the program's own code would therefore also show up
        // here and fail each row.
        const auto found = TypedFieldsScan::scan(TypedFieldsScan::programSources(m_copy.path()), kWholeNumberFields);
        // Restored before the comparison, because a failing QVERIFY2 returns at once and would
        // leave this case in the copy for the next row.
        for (auto it = originals.cbegin(); it != originals.cend(); ++it) {
            QFile f(QDir(m_copy.path()).absoluteFilePath(it.key()));
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(it.value().toUtf8());
        }
        // Built in the same file:line form as expected. Repeated entries are kept, so a line
        // reported twice does not match its single marker.
        QStringList where;
        for (const auto &f : found)
            where << f.file + u':' + QString::number(f.line);
        where.sort();
        expected.sort();
        QVERIFY2(where == expected,
            qPrintable(QStringLiteral("expected %1%2").arg(expected.join(QStringLiteral(", ")), listed(found))));
    }

private:
    // Shared by all rows, so each row must leave it as initTestCase made it. The directory is
    // removed together with the test object.
    QTemporaryDir m_copy;
};

ZORVO_TEST(TstTypedFields)
#include "tst_typed_fields.moc"
