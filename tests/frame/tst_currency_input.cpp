/*
 * Checks how CurrencyInputFormatter groups rupiah amounts in a line edit. One test calls
 * formatEditUpdate directly with the text before and after an edit; the others attach a formatter
 * to a live QLineEdit, send keys, pastes or insert() calls, and then read the text, the cursor,
 * the signals or the message. An edit is either regrouped, trimmed of what does not belong, or
 * refused so that the old value stays. Points group thousands and a comma opens the fraction; a
 * typed fraction stays visible, a pasted one is dropped, and neither reaches the amount.
 */
#include "screenshot_ui.h"
#include "test_registry.h"

#include "formats/typed_number.h"
#include "widgets/awesome_helper.h"
#include "widgets/currency_input_formatter.h"
#include "widgets/number_fields.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using Input = CurrencyInputFormatter::Input;
Q_DECLARE_METATYPE(CurrencyInputFormatter::Input)

class TstCurrencyInput : public QObject {
    Q_OBJECT

private slots:
    // formatEditUpdate: the old field value, the value the edit produced, and
    // what stays in the field; an undone edit keeps the old value, cursor included.
    void formatEditUpdate_data()
    {
        QTest::addColumn<Input>("input");
        QTest::addColumn<QString>("oldText");
        QTest::addColumn<QString>("newText");
        QTest::addColumn<QString>("kept");
        // Needed beside kept, since text equal to the old one can also come from an edit whose
        // letter was dropped: the last row ends in 1.500 with undone false.
        QTest::addColumn<bool>("undone");

        QTest::newRow("first digit") << Input::Signed << QString() << QStringLiteral("1") << QStringLiteral("1")
                                     << false;
        QTest::newRow("fourth digit groups")
            << Input::Signed << QStringLiteral("123") << QStringLiteral("1234") << QStringLiteral("1.234") << false;
        // The points are taken out and set anew: 123.4567 becomes 1234567 and then 1.234.567.
        QTest::newRow("regroups") << Input::Signed << QStringLiteral("123.456") << QStringLiteral("123.4567")
                                  << QStringLiteral("1.234.567") << false;
        // Nine characters arrive at once in an empty field, so this counts as a paste and ,00 is
        // cut. Read as digits alone it would be 1.234.500, a hundred times too much.
        QTest::newRow("paste with decimal fraction")
            << Input::Signed << QString() << QStringLiteral("12.345,00") << QStringLiteral("12.345") << false;
        // A typed comma stays, so the digits after it are never taken into
        // the whole number.
        QTest::newRow("typed comma stays") << Input::Signed << QStringLiteral("1.500") << QStringLiteral("1.500,")
                                           << QStringLiteral("1.500,") << false;
        QTest::newRow("digit after the comma stays in the fraction")
            << Input::Signed << QStringLiteral("1.500,") << QStringLiteral("1.500,5") << QStringLiteral("1.500,5")
            << false;
        // A 0 typed behind the 5 leaves the ,00 in place: the fraction is dropped from a paste,
        // not from an edit of a text that already had one.
        QTest::newRow("digit before the comma regroups")
            << Input::DigitsOnly << QStringLiteral("5.000,00") << QStringLiteral("50.000,00")
            << QStringLiteral("50.000,00") << false;
        // With no digit before the comma, the whole part is filled in as 0.
        QTest::newRow("comma first") << Input::DigitsOnly << QString() << QStringLiteral(",") << QStringLiteral("0,")
                                     << false;
        QTest::newRow("second comma leaves old") << Input::DigitsOnly << QStringLiteral("1.500,5")
                                                 << QStringLiteral("1.500,5,") << QStringLiteral("1.500,5") << true;
        // Without its point the text would be 1000050, so the paste is refused and the point is
        // not taken as grouping. The field was empty and stays empty.
        QTest::newRow("pasted point is no decimal sign")
            << Input::DigitsOnly << QString() << QStringLiteral("10000.50") << QString() << true;
        QTest::newRow("pasted fraction dropped")
            << Input::DigitsOnly << QString() << QStringLiteral("2.500,50") << QStringLiteral("2.500") << false;
        // Empty stays empty and is not turned into 0, so a cleared field can be told from a typed
        // zero.
        QTest::newRow("last digit deleted") << Input::Signed << QStringLiteral("5") << QString() << QString() << false;
        QTest::newRow("only a separator left")
            << Input::Signed << QStringLiteral("5") << QStringLiteral(".") << QString() << false;
        QTest::newRow("letter leaves old")
            << Input::Signed << QStringLiteral("1.500") << QStringLiteral("1.500a") << QStringLiteral("1.500") << true;
        QTest::newRow("leading zeros") << Input::Signed << QString() << QStringLiteral("0012") << QStringLiteral("12")
                                       << false;
        QTest::newRow("zero stays zero") << Input::Signed << QString() << QStringLiteral("0") << QStringLiteral("0")
                                         << false;
        QTest::newRow("leading minus stays") << Input::Signed << QStringLiteral("1.500") << QStringLiteral("-1.500")
                                             << QStringLiteral("-1.500") << false;
        // A sign with no digits is undone, so a negative amount is typed digits first, then the
        // minus in front, as in "leading minus stays".
        QTest::newRow("minus alone leaves old")
            << Input::Signed << QString() << QStringLiteral("-") << QString() << true;
        QTest::newRow("second sign leaves old") << Input::Signed << QStringLiteral("-1.500")
                                                << QStringLiteral("--1.500") << QStringLiteral("-1.500") << true;
        // The 9 would make 9223372036854775809, two above the largest signed 64-bit value,
        // 9223372036854775807.
        QTest::newRow("beyond 64 bits leaves old")
            << Input::Signed << QStringLiteral("922.337.203.685.477.580") << QStringLiteral("922.337.203.685.477.5809")
            << QStringLiteral("922.337.203.685.477.580") << true;
        QTest::newRow("digits only refuses a typed minus")
            << Input::DigitsOnly << QStringLiteral("1.500") << QStringLiteral("-1.500") << QStringLiteral("1.500")
            << true;
        // Letters are dropped from a digits-only paste but a minus is not: turning -3 into 3 would
        // change what the amount says.
        QTest::newRow("digits only refuses a pasted negative")
            << Input::DigitsOnly << QString() << QStringLiteral("-3") << QString() << true;
        QTest::newRow("digits only drops letters from a paste")
            << Input::DigitsOnly << QString() << QStringLiteral("Rp 25.000") << QStringLiteral("25.000") << false;
        QTest::newRow("digits only keeps the decimal rule")
            << Input::DigitsOnly << QString() << QStringLiteral("12.345,00") << QStringLiteral("12.345") << false;
        QTest::newRow("digits only letter typed") << Input::DigitsOnly << QStringLiteral("1.500")
                                                  << QStringLiteral("1.500x") << QStringLiteral("1.500") << false;
    }
    void formatEditUpdate()
    {
        QFETCH(Input, input);
        QFETCH(QString, oldText);
        QFETCH(QString, newText);
        QFETCH(QString, kept);
        QFETCH(bool, undone);

        const CurrencyInputFormatter formatter(input);
        // Both cursors stand at the end of their text, as after typing there; size() is cast
        // because it is wider than int in Qt 6.
        const CurrencyInputFormatter::FieldValue oldValue { oldText, int(oldText.size()) };
        const CurrencyInputFormatter::FieldValue result
            = formatter.formatEditUpdate(oldValue, { newText, int(newText.size()) });
        QCOMPARE(result.text, kept);
        // For an edit that is kept, the cursor has to end behind the regrouped text, which may be
        // longer than the edit: 1234 has 4 characters, 1.234 has 5.
        if (undone)
            QCOMPARE(result, oldValue);
        else
            QCOMPARE(result.cursor, int(kept.size()));
    }

    void typingGroupsWithCursorAtEnd()
    {
        QLineEdit field;
        field.setObjectName(QStringLiteral("amountField"));
        CurrencyInputFormatter::attach(&field);
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));

        const QStringList expected { QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("123"),
            QStringLiteral("1.234"), QStringLiteral("12.345"), QStringLiteral("123.456"), QStringLiteral("1.234.567") };
        for (int i = 0; i < expected.size(); ++i) {
            QTest::keyClick(&field, char('1' + i));
            QCOMPARE(field.text(), expected.at(i));
            QCOMPARE(field.cursorPosition(), int(field.text().size()));
        }
        zt::saveScreenshot(&field, QStringLiteral("currency_input_typed"));

        // Backspace leaves 1.234.56, which is 123456 and so regroups to 123.456.
        QTest::keyClick(&field, Qt::Key_Backspace);
        QCOMPARE(field.text(), QStringLiteral("123.456"));
        QTest::keyClick(&field, Qt::Key_A);
        QCOMPARE(field.text(), QStringLiteral("123.456"));

        field.selectAll();
        QTest::keyClick(&field, Qt::Key_Backspace);
        QCOMPARE(field.text(), QString()); // not "0"
    }

    // A minus is accepted in front of an existing amount. The cursor would stand at 1 after a
    // plain insertion; here it moves to 6, the length of -1.500.
    void typingAtTheStartMovesCursorToEnd()
    {
        QLineEdit field;
        CurrencyInputFormatter::attach(&field);
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        QTest::keyClicks(&field, QStringLiteral("1500"));
        field.setCursorPosition(0);
        QTest::keyClick(&field, Qt::Key_Minus);
        QCOMPARE(field.text(), QStringLiteral("-1.500"));
        QCOMPARE(field.cursorPosition(), 6);
    }

    // The field holds a selected 7 when the paste comes. A shown value of 7 therefore means the
    // paste was refused, while anything else means it replaced the selection.
    void pasteKeepsWholeRupiah_data()
    {
        QTest::addColumn<Input>("input");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("shown");
        QTest::newRow("decimal comma") << Input::Signed << QStringLiteral("12.345,00") << QStringLiteral("12.345");
        QTest::newRow("plain digits") << Input::Signed << QStringLiteral("2500000") << QStringLiteral("2.500.000");
        QTest::newRow("text refused") << Input::Signed << QStringLiteral("dua ribu") << QStringLiteral("7");
        QTest::newRow("digits-only field")
            << Input::DigitsOnly << QStringLiteral("Rp 12.345,00") << QStringLiteral("12.345");
        // Read by the rupiah rule: refused pastes leave the field as it was.
        QTest::newRow("point as decimal sign")
            << Input::DigitsOnly << QStringLiteral("10000.50") << QStringLiteral("7");
        QTest::newRow("negative") << Input::DigitsOnly << QStringLiteral("-3") << QStringLiteral("7");
        // The comma marks the fraction even without grouping points, so ,00 is cut and 150000 is
        // grouped, not 15000000.
        QTest::newRow("ungrouped with fraction")
            << Input::DigitsOnly << QStringLiteral("150000,00") << QStringLiteral("150.000");
    }
    void pasteKeepsWholeRupiah()
    {
        QFETCH(Input, input);
        QFETCH(QString, clipboard);
        QFETCH(QString, shown);

        QLineEdit field;
        CurrencyInputFormatter::attach(&field, input);
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        QTest::keyClick(&field, Qt::Key_7);
        field.selectAll();

        QApplication::clipboard()->setText(clipboard);
        // Some platforms do not hold clipboard text for a test; reading it back first keeps that
        // from looking like a formatter failure.
        if (QApplication::clipboard()->text() != clipboard)
            QSKIP("no clipboard on this platform");
        QTest::keySequence(&field, QKeySequence::Paste);
        QCOMPARE(field.text(), shown);
        QCOMPARE(field.cursorPosition(), int(shown.size()));
    }

    // Typed key by key as a cashier types "Bayar": the comma and what follows
    // stay as typed, and the amount is the whole part alone.
    void typedFractionIsNeverAppended_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        // amount is what TypedNumber reads from the text shown. Were the fraction digits appended,
        // 50.000,00 would give 5000000 and 2.500,50 would give 250050.
        QTest::addColumn<double>("amount");
        QTest::newRow("50.000,00") << QStringLiteral("50.000,00") << QStringLiteral("50.000,00") << 50000.0;
        QTest::newRow("150.000,00") << QStringLiteral("150.000,00") << QStringLiteral("150.000,00") << 150000.0;
        QTest::newRow("2.500,50") << QStringLiteral("2.500,50") << QStringLiteral("2.500,50") << 2500.0;
        QTest::newRow("ungrouped") << QStringLiteral("2500,5") << QStringLiteral("2.500,5") << 2500.0;
        // The minus is refused by itself, and the 3 is then typed into a field that is still
        // empty.
        QTest::newRow("minus refused") << QStringLiteral("-3") << QStringLiteral("3") << 3.0;
    }
    void typedFractionIsNeverAppended()
    {
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        QFETCH(double, amount);
        QLineEdit field;
        CurrencyInputFormatter::attach(&field, Input::DigitsOnly);
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        QTest::keyClicks(&field, keys);
        QCOMPARE(field.text(), shown);
        const TypedNumber::Reading read = TypedNumber::rupiah(field.text());
        QVERIFY(read.ok());
        QCOMPARE(*read.value, amount);
    }

    // A refused paste leaves the field as it was and says why: under the
    // field when it has a message line, else in a toast on its screen. The
    // next accepted change takes the message away.
    void refusedPasteSaysWhy_data()
    {
        QTest::addColumn<Input>("input");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("underField");
        // Shared by the rows whose paste cannot be read as an amount at all; a minus and an excess
        // have messages of their own.
        const QString shape = QStringLiteral("Masukkan nominal rupiah, misalnya 15.000");
        QTest::newRow("point as decimal sign, toast")
            << Input::DigitsOnly << QStringLiteral("10000.50") << shape << false;
        QTest::newRow("point as decimal sign, under the field")
            << Input::DigitsOnly << QStringLiteral("10000.50") << shape << true;
        QTest::newRow("negative, toast") << Input::DigitsOnly << QStringLiteral("-3")
                                         << QStringLiteral("Nominal tidak boleh negatif") << false;
        QTest::newRow("negative, under the field")
            << Input::DigitsOnly << QStringLiteral("-3") << QStringLiteral("Nominal tidak boleh negatif") << true;
        // Well within 64 bits, unlike the row in formatEditUpdate, so a lower limit on the amount
        // itself must be what refuses it.
        QTest::newRow("too large") << Input::Signed << QStringLiteral("2.000.000.000.000")
                                   << QStringLiteral("Nominal terlalu besar") << false;
        QTest::newRow("words") << Input::Signed << QStringLiteral("dua ribu") << shape << true;
    }
    void refusedPasteSaysWhy()
    {
        QFETCH(Input, input);
        QFETCH(QString, pasted);
        QFETCH(QString, message);
        QFETCH(bool, underField);

        QWidget screen;
        screen.resize(360, 200);
        auto *column = new QVBoxLayout(&screen);
        auto *field = new QLineEdit(&screen);
        column->addWidget(field);
        QLabel *error = NumberFields::errorLabel(QStringLiteral("amountError"), &screen);
        column->addWidget(error);
        column->addStretch(1);
        CurrencyInputFormatter *formatter = CurrencyInputFormatter::attach(field, input);
        if (underField)
            formatter->setErrorLabel(error);
        // Connected before the typing, so a refusal caused by the keys themselves would also be
        // counted and break the check for exactly one.
        QSignalSpy refused(formatter, &CurrencyInputFormatter::refused);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QTest::keyClicks(field, QStringLiteral("7500"));
        field->selectAll();
        field->insert(pasted); // the whole text at once, as a paste puts it in
        QCoreApplication::processEvents();

        QCOMPARE(field->text(), QStringLiteral("7.500"));
        QCOMPARE(refused.size(), 1);
        QCOMPARE(refused.first().first().toString(), message);
        // Fetched in both cases, because the message must appear in one place only: a toast beside
        // the label, or a label beside the toast, fails the row.
        AwesomeToast *toast = AwesomeHelper::currentToast(AwesomeHelper::toastHost(field));
        if (underField) {
            QVERIFY(error->isVisible());
            QCOMPARE(error->text(), message);
            QVERIFY(!toast);
        } else {
            QVERIFY(!error->isVisible());
            QVERIFY(toast);
            QCOMPARE(toast->message(), message);
        }
        // Commas go first, together with their space: "negative, toast" ends up as negative_toast.
        // Replacing spaces first would leave negative,_toast in the file name.
        zt::saveScreenshot(&screen,
            QStringLiteral("currency_input_refused_")
                + QString::fromLatin1(QTest::currentDataTag())
                      .replace(QStringLiteral(", "), QStringLiteral("_"))
                      .replace(u' ', u'_'));

        // The next amount typed takes the message away.
        QTest::keyClick(field, Qt::Key_End);
        // End has cleared any selection left by the refused paste, so the 0 is added and not typed
        // over the old text: 7.5000 regroups to 75.000.
        QTest::keyClick(field, Qt::Key_0);
        QCoreApplication::processEvents();
        QCOMPARE(field->text(), QStringLiteral("75.000"));
        QVERIFY(!error->isVisible());
        QCOMPARE(refused.size(), 1);
    }

    // A minus typed into an amount that cannot be negative is refused with
    // the field's message, which stays while the digits after it are typed:
    // "-7000" is never taken as 7.000 without a word.
    void typedMinusSaysWhy_data()
    {
        QTest::addColumn<bool>("underField");
        QTest::newRow("under the field") << true;
        QTest::newRow("toast") << false;
    }
    // Differs from the paste test in when the message may go. There the next accepted key removes
    // it; here it has to outlast four accepted digits, because they belong to the same entry as
    // the minus and clearing on the 7 would hide the refusal at once.
    void typedMinusSaysWhy()
    {
        QFETCH(bool, underField);
        QWidget screen;
        screen.resize(360, 200);
        auto *column = new QVBoxLayout(&screen);
        auto *field = new QLineEdit(&screen);
        column->addWidget(field);
        QLabel *error = NumberFields::errorLabel(QStringLiteral("amountError"), &screen);
        column->addWidget(error);
        CurrencyInputFormatter *formatter = CurrencyInputFormatter::attach(field, Input::DigitsOnly);
        if (underField)
            formatter->setErrorLabel(error);
        QSignalSpy refused(formatter, &CurrencyInputFormatter::refused);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QTest::keyClicks(field, QStringLiteral("-7000"));
        QCoreApplication::processEvents();
        // One signal for five keys: the digits after the minus are accepted and do not repeat the
        // refusal.
        QCOMPARE(refused.size(), 1);
        QCOMPARE(refused.first().first().toString(), QStringLiteral("Nominal tidak boleh negatif"));
        if (underField) {
            QVERIFY(error->isVisible());
            QCOMPARE(error->text(), QStringLiteral("Nominal tidak boleh negatif"));
        } else {
            AwesomeToast *toast = AwesomeHelper::currentToast(AwesomeHelper::toastHost(field));
            QVERIFY(toast);
            QCOMPARE(toast->message(), QStringLiteral("Nominal tidak boleh negatif"));
        }
        // Emptied, the field starts afresh.
        field->selectAll();
        // Emptying the field ends the entry that held the minus, so the 5 counts as a new amount
        // and the label has to be gone once it is in.
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClick(field, Qt::Key_5);
        QCoreApplication::processEvents();
        QVERIFY(!error->isVisible());
    }

    // A paste the rule reads, and typing, say nothing.
    void acceptedEditsSayNothing()
    {
        QLineEdit field;
        CurrencyInputFormatter *formatter = CurrencyInputFormatter::attach(&field, Input::DigitsOnly);
        QSignalSpy refused(formatter, &CurrencyInputFormatter::refused);
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        QTest::keyClicks(&field, QStringLiteral("50.000,00"));
        field.selectAll();
        // Replaces the selected 50.000,00. The prefix and the fraction are both cut from the
        // paste, yet what remains is a readable amount, so no refused signal may follow.
        field.insert(QStringLiteral("Rp 12.345,00"));
        QTest::keyClick(&field, Qt::Key_A); // a letter typed is dropped, without a word
        QCoreApplication::processEvents();
        QCOMPARE(field.text(), QStringLiteral("12.345"));
        QCOMPARE(refused.size(), 0);
    }

    // Code that listens to textEdited must get the grouped text, not the raw one: the fourth key
    // reports 1.234 and not 1234. The list also fixes the number of signals at one per key, so
    // five keys give five entries.
    void textEditedCarriesTheFormattedText()
    {
        QLineEdit field;
        CurrencyInputFormatter::attach(&field);
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        QStringList edits;
        connect(&field, &QLineEdit::textEdited, this, [&](const QString &t) { edits << t; });
        QTest::keyClicks(&field, QStringLiteral("12345"));
        QCOMPARE(edits,
            (QStringList { QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("123"), QStringLiteral("1.234"),
                QStringLiteral("12.345") }));
    }
};

// The .moc include that follows is needed because a Q_OBJECT class defined in a .cpp file gets its
// meta-object code there; QTest finds the test slots through it.
ZORVO_TEST(TstCurrencyInput)
#include "tst_currency_input.moc"
