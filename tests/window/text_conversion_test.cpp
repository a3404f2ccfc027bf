// The window hands the core each box's text with CR LF line breaks and whole code points.

#include "text_box.h"
#include "text_conversion.h"

#include <QTest>

Q_DECLARE_METATYPE(std::u32string)

class TextConversionTest : public QObject {
    Q_OBJECT

private slots:
    void throughBox_data();
    void throughBox();
    void pastedLineBreaks_data();
    void pastedLineBreaks();
    void loneSurrogates_data();
    void loneSurrogates();
    void singleLine();
};

void TextConversionTest::throughBox_data() {
    QTest::addColumn<std::u32string>("field");
    QTest::newRow("empty") << std::u32string();
    QTest::newRow("line break") << std::u32string(U"ab\r\ncd");
    QTest::newRow("empty lines") << std::u32string(U"\r\n\r\nx\r\n");
    QTest::newRow("no-break space kept") << std::u32string(U"a\u00a0b");
    QTest::newRow("emoji outside the 16-bit range") << std::u32string(U"a\U0001F600b");
    QTest::newRow("letters with diacritics") << std::u32string(U"Šifrovať kľúč");
    QTest::newRow("leading U+FEFF kept") << std::u32string(U"\uFEFFA\uFEFFA");
}

// A field written into a box and read back is what it was.
void TextConversionTest::throughBox() {
    QFETCH(std::u32string, field);
    TextBox box(nullptr);
    box.replaceText(toBoxText(field));
    QCOMPARE(fromBoxText(box.text()), field);
    QCOMPARE(box.text().count(QChar(QChar::ParagraphSeparator)),
             static_cast<qsizetype>(std::count(field.begin(), field.end(), U'\n')));
}

void TextConversionTest::pastedLineBreaks_data() {
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<std::u32string>("field");
    QTest::newRow("CR LF") << QStringLiteral("a\r\nb") << std::u32string(U"a\r\nb");
    QTest::newRow("lone LF") << QStringLiteral("a\nb") << std::u32string(U"a\r\nb");
    QTest::newRow("lone CR") << QStringLiteral("a\rb") << std::u32string(U"a\r\nb");
    QTest::newRow("line separator") << QStringLiteral("a\u2028b") << std::u32string(U"a\r\nb");
}

// Whatever line breaks are pasted, the core sees CR LF, each counting as two characters.
void TextConversionTest::pastedLineBreaks() {
    QFETCH(QString, pasted);
    QFETCH(std::u32string, field);
    TextBox box(nullptr);
    box.insertPlainText(pasted);
    QCOMPARE(fromBoxText(box.text()), field);
}

void TextConversionTest::loneSurrogates_data() {
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<std::u32string>("field");
    const QChar high(0xd83d);
    const QChar low(0xde00);
    QTest::newRow("lone high half") << QString("a") + high + "b" << std::u32string(U"a\uFFFDb");
    QTest::newRow("lone low half") << QString("a") + low + "b" << std::u32string(U"a\uFFFDb");
    QTest::newRow("high half at the end") << QString("ab") + high << std::u32string(U"ab\uFFFD");
    QTest::newRow("low half at the start") << low + QString("ab") << std::u32string(U"\uFFFDab");
    QTest::newRow("halves the wrong way round")
        << QString("a") + low + high << std::u32string(U"a\uFFFD\uFFFD");
    QTest::newRow("high half before a pair")
        << QString(high) + high + low << std::u32string(U"\uFFFD\U0001F600");
    QTest::newRow("low half after a pair")
        << QString(high) + low + low << std::u32string(U"\U0001F600\uFFFD");
    QTest::newRow("lone half before a line break") << QString(high) + "\n"
                                                   << std::u32string(U"\uFFFD\r\n");
}

// Half a surrogate pair in a multi-line box reaches the core as U+FFFD, as it does from a
// single-line box: the same text gives the same field in either.
void TextConversionTest::loneSurrogates() {
    QFETCH(QString, pasted);
    QFETCH(std::u32string, field);
    TextBox box(nullptr);
    box.insertPlainText(pasted);
    QCOMPARE(fromBoxText(box.text()), field);
    if (!pasted.contains(QLatin1Char('\n'))) {
        QCOMPARE(fromLineText(pasted), field);
    }
}

void TextConversionTest::singleLine() {
    const QString text = QStringLiteral("K\U0001F511y");
    QCOMPARE(text.size(), 4); // a surrogate pair in UTF-16
    const std::u32string field = fromLineText(text);
    QCOMPARE(field, std::u32string(U"K\U0001F511y"));
    QCOMPARE(toLineText(field), text);
}

QTEST_MAIN(TextConversionTest)
#include "text_conversion_test.moc"
