// Hostile inputs through the real window, each with its outcome: the messages that come up, what
// the five boxes hold afterwards, and where the focus is. An action that brings up a message
// changes no box. Expected values are worked out by hand or with the Vigenere table written
// out in window_driver.h, never by the program's own code.

#include "window_driver.h"
#include "window_fixture.h"

#include "expected_messages.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

const QString emptyKey = support::qstr(expected::emptyKey);
const QString emptyPlaintext = support::qstr(expected::emptyPlaintext);
const QString wrongKeyChar = support::qstr(expected::wrongKeyChar);
const QString wrongLength = support::qstr(expected::wrongLength);

// The five boxes as the commands see them: a line break in a multi-line box is CR LF.
struct Fields {
    QString otv;
    QString key;
    QString sifr;
    QString length = QStringLiteral("3");
    QString znaky;
    bool operator==(const Fields&) const = default;
};

// One thing the user does.
struct Action {
    enum Kind { Click, Paste, Press, Retype, SelectAll };
    Kind kind = Click;
    QString target; // a button or a box
    QString text;   // pasted, retyped, or attached to the key press
    int key = 0;
    int modifiers = Qt::NoModifier;
};
using Actions = QList<Action>;

Action click(const QString& button) {
    return {Action::Click, button, {}, 0, Qt::NoModifier};
}
// Through the box's context menu, at the end of its text.
Action paste(const QString& box, const QString& text) {
    return {Action::Paste, box, text, 0, Qt::NoModifier};
}
Action press(const QString& box, Qt::Key key, const QString& text,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return {Action::Press, box, text, key, static_cast<int>(modifiers)};
}
// All of the box's text selected and deleted, then the text typed key by key.
Action retype(const QString& box, const QString& text) {
    return {Action::Retype, box, text, 0, Qt::NoModifier};
}
Action selectAll(const QString& box) {
    return {Action::SelectAll, box, {}, 0, Qt::NoModifier};
}

QString describe(const QString& text) {
    QString shown = text.left(30);
    shown.replace(QLatin1Char('\r'), QStringLiteral("\\r")).replace('\n', QStringLiteral("\\n"));
    return QStringLiteral("\"%1%2\" (%3 UTF-16 units)")
        .arg(shown, text.size() > 30 ? QStringLiteral("...") : QString())
        .arg(text.size());
}

// Where two fields part, in a few words; they may be millions of characters long.
QStringList fieldDifferences(const Fields& actual, const Fields& expected) {
    QStringList out;
    const auto compare = [&out](const char* name, const QString& a, const QString& e) {
        if (a == e) {
            return;
        }
        qsizetype at = 0;
        while (at < a.size() && at < e.size() && a[at] == e[at]) {
            ++at;
        }
        out << QStringLiteral("%1 holds %2, expected %3; from unit %4 on: %5 against %6")
                   .arg(QLatin1String(name), describe(a), describe(e))
                   .arg(at + 1)
                   .arg(describe(a.mid(at)), describe(e.mid(at)));
    };
    compare("txtOtv", actual.otv, expected.otv);
    compare("txtKey", actual.key, expected.key);
    compare("txtSifr", actual.sifr, expected.sifr);
    compare("txtPocetZnakov", actual.length, expected.length);
    compare("txtZnaky", actual.znaky, expected.znaky);
    return out;
}

// Plaintext, key and ciphertext for one row, the rest as in a fresh window.
Fields boxes(const QString& otv, const QString& key, const QString& sifr,
             const QString& length = QStringLiteral("3"), const QString& znaky = QString()) {
    return Fields{otv, key, sifr, length, znaky};
}

// A text of many lines as a student pastes it: letters of both cases, digits, punctuation and
// CR LF line breaks, exactly `length` characters as the commands count them.
QString longPlaintext(qsizetype length) {
    const QString line =
        QStringLiteral("It was the best of times, it was the worst of times; 1859.\r\n");
    QString text;
    text.reserve(length);
    while (text.size() + line.size() <= length) {
        text += line;
    }
    text += QString(length - text.size(), QLatin1Char('x'));
    return text;
}

} // namespace

Q_DECLARE_METATYPE(Fields)
Q_DECLARE_METATYPE(Actions)

class HostileInputs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void input_data();
    void input();

private:
    template <class T> T* child(const QString& name) const { return m_window->findChild<T*>(name); }
    Fields fields() const;
    void setFields(const Fields& fields);
    void run(const Action& action);

    support::WindowFixture m_window;
};

void HostileInputs::initTestCase() {
    support::WindowFixture::initTestCase();
}

void HostileInputs::init() {
    m_window.open(support::WindowFixture::Wait::Active);
}

void HostileInputs::cleanup() {
    m_window.reset();
}

Fields HostileInputs::fields() const {
    const auto multiLine = [this](const char* name) {
        return support::qstr(support::boxField(*child<TextBox>(QLatin1String(name))));
    };
    return Fields{multiLine("txtOtv"), child<QLineEdit>(QStringLiteral("txtKey"))->text(),
                  multiLine("txtSifr"), child<QLineEdit>(QStringLiteral("txtPocetZnakov"))->text(),
                  multiLine("txtZnaky")};
}

void HostileInputs::setFields(const Fields& fields) {
    child<TextBox>(QStringLiteral("txtOtv"))->replaceText(fields.otv);
    child<QLineEdit>(QStringLiteral("txtKey"))->setText(fields.key);
    child<TextBox>(QStringLiteral("txtSifr"))->replaceText(fields.sifr);
    child<QLineEdit>(QStringLiteral("txtPocetZnakov"))->setText(fields.length);
    child<TextBox>(QStringLiteral("txtZnaky"))->replaceText(fields.znaky);
}

void HostileInputs::run(const Action& action) {
    auto* target = child<QWidget>(action.target);
    QVERIFY2(target != nullptr, qPrintable(action.target));
    if (action.kind == Action::Click) {
        QTest::mouseClick(target, Qt::LeftButton);
        return;
    }
    target->setFocus();
    switch (action.kind) {
    case Action::Paste:
        QTest::keyClick(target, Qt::Key_End,
                        qobject_cast<TextBox*>(target) != nullptr ? Qt::ControlModifier
                                                                  : Qt::NoModifier);
        QApplication::clipboard()->setText(action.text);
        QVERIFY(support::runContextAction(target, support::MenuAction::Paste));
        break;
    case Action::Press:
        QTest::sendKeyEvent(QTest::Click, target, static_cast<Qt::Key>(action.key), action.text,
                            static_cast<Qt::KeyboardModifiers>(action.modifiers));
        break;
    case Action::Retype:
        support::runContextAction(target, support::MenuAction::SelectAll);
        QTest::keyClick(target, Qt::Key_Backspace);
        for (QChar c : action.text) {
            QTest::sendKeyEvent(QTest::Click, target,
                                c == QLatin1Char(' ') ? Qt::Key_Space : Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
        }
        break;
    case Action::SelectAll:
        QVERIFY(support::runContextAction(target, support::MenuAction::SelectAll));
        break;
    case Action::Click:
        break;
    }
}

void HostileInputs::input_data() {
    QTest::addColumn<Fields>("start");
    QTest::addColumn<Actions>("actions");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<Fields>("expected");
    QTest::addColumn<QString>("focus"); // the control with the focus at the end, if checked

    const QString encrypt = QStringLiteral("cmdSifrovat");
    const QString search = QStringLiteral("cmdVyhladat");
    const QString key = QStringLiteral("txtKey");
    const QString length = QStringLiteral("txtPocetZnakov");
    const QString cipher = QStringLiteral("txtSifr");
    const QString none;

    // Encrypt refuses an empty plaintext or key, and a key with anything but letters in it.
    {
        const Fields start = boxes("", "KEY", "ABC", "3", "old report");
        QTest::newRow("empty plaintext")
            << start << Actions{click(encrypt)} << QStringList{emptyPlaintext} << start << "txtOtv";
    }
    {
        const Fields start = boxes("HELLO", "", "ABC");
        QTest::newRow("empty key")
            << start << Actions{click(encrypt)} << QStringList{emptyKey} << start << key;
    }
    {
        // A line break is two characters of plaintext, so the key is what is missing.
        const Fields start = boxes("\r\n", "", "ABC");
        QTest::newRow("plaintext of a line break is not empty")
            << start << Actions{click(encrypt)} << QStringList{emptyKey} << start << key;
    }
    struct PastedKey {
        const char* row;
        QString key;
    };
    const PastedKey pastedKeys[] = {
        {"key pasted with digits", QStringLiteral("AB12")},
        {"key pasted with spaces", QStringLiteral("KEY WORD")},
        {"key pasted with letters with diacritics", QStringLiteral("KĽÚČ")},
        {"key pasted with an emoji", QStringLiteral("K\U0001F511Y")},
        {"key pasted with a line break", QStringLiteral("KEY\r\nWORD")},
    };
    for (const PastedKey& pasted : pastedKeys) {
        // The paste itself passes no filter; Encrypt then refuses the key.
        const Fields start = boxes("HELLO", "", "ABC");
        Fields expected = start;
        expected.key = pasted.key;
        QTest::newRow(pasted.row) << start << Actions{paste(key, pasted.key), click(encrypt)}
                                  << QStringList{wrongKeyChar} << expected << key;
    }
    {
        // H+K=R, E+E=I, L+Y=J, L+K=V, O+E=S.
        const Fields start = boxes("HELLO", "", "");
        Fields expected = start;
        expected.key = QStringLiteral("key");
        expected.sifr = QStringLiteral("RIJVS");
        QTest::newRow("key pasted in small letters counts as capitals")
            << start << Actions{paste(key, QStringLiteral("key")), click(encrypt)} << QStringList{}
            << expected << none;
    }
    {
        // A plaintext of a's enciphers to the key itself, letter for letter, so every one of
        // the 100,000 key letters shows in the ciphertext.
        QString longKey;
        for (int i = 0; i < 100'000; ++i) {
            longKey += QChar(u'A' + (i * 7 + i / 26) % 26);
        }
        const Fields start = boxes(QString(100'000, QLatin1Char('a')), "", "");
        Fields expected = start;
        expected.key = longKey;
        expected.sifr = longKey;
        QTest::newRow("key of 100,000 letters")
            << start << Actions{paste(key, longKey), click(encrypt)} << QStringList{} << expected
            << none;
    }
    {
        const Fields start = boxes("123 čšž \U0001F600 ÄÖÜ\r\n?!", "KEY", "ABC");
        QTest::newRow("plaintext without letters appends nothing")
            << start << Actions{click(encrypt)} << QStringList{} << start << none;
    }
    {
        const QString big = longPlaintext(10'000'000);
        const Fields start = boxes("", "KEY", "");
        Fields expected = start;
        expected.otv = big;
        expected.sifr = support::qstr(support::vigenere(support::codePoints(big), U"KEY"));
        QTest::newRow("plaintext of 10,000,000 characters")
            << start << Actions{paste(QStringLiteral("txtOtv"), big), click(encrypt)}
            << QStringList{} << expected << none;
    }

    // The length box: a whole number from 1 to 99, spaces around it ignored.
    struct LengthCase {
        const char* row;
        QString typed;
        QString shown;    // what the box holds after typing
        QString appended; // to the report of "ABCABC"; nothing when the length is refused
        bool refused;
    };
    const LengthCase lengths[] = {
        {"length box empty", "", "", "", true},
        {"length 0", "0", "0", "", true},
        {"length -1", "-1", "-1", "", true},
        {"length ab", "ab", "ab", "", true},
        {"length 1.", "1.", "1.", "", true},
        {"length with a space before it", " 3", " 3", "ABC - 1 - 4  ;  ", false},
        {"length 99 on a shorter text", "99", "99", "", false},
        {"length of three digits is cut to two", "123", "12", "", false},
    };
    for (const LengthCase& c : lengths) {
        const Fields start = boxes("", "", "ABCABC", "8", "old report  ;  ");
        Fields expected = start;
        expected.length = c.shown;
        expected.znaky += c.appended;
        QTest::newRow(c.row) << start << Actions{retype(length, c.typed), click(search)}
                             << (c.refused ? QStringList{wrongLength} : QStringList{}) << expected
                             << (c.refused ? length : none);
    }
    {
        const Fields start = boxes("", "", "ABCAB", "6");
        QTest::newRow("N larger than the text")
            << start << Actions{click(search)} << QStringList{} << start << none;
    }
    {
        const Fields start = boxes("", "", "ABAB", "4");
        QTest::newRow("N equal to the text's length")
            << start << Actions{click(search)} << QStringList{} << start << none;
    }

    // Pasted ciphertexts: positions count code points, and a line break as two (CR LF).
    struct CipherCase {
        const char* row;
        QString pasted;
        QString field; // what the box then holds as the commands see it
        QString length;
        QString report; // as the report box shows it
    };
    QString sameLetter(1000, QLatin1Char('A'));
    QString sameLetterReport = QStringLiteral("A");
    for (int i = 1; i <= 1000; ++i) {
        sameLetterReport += QStringLiteral(" - %1").arg(i);
    }
    sameLetterReport += QStringLiteral("  ;  ");
    const CipherCase ciphers[] = {
        // A B CR LF A B: the second AB starts at 5.
        {"ciphertext with CR LF", "AB\r\nAB", "AB\r\nAB", "2", "AB - 1 - 5  ;  "},
        {"ciphertext with a lone LF, which the box makes a line break", "AB\nAB", "AB\r\nAB", "2",
         "AB - 1 - 5  ;  "},
        {"ciphertext with a lone CR, which the box makes a line break", "AB\rAB", "AB\r\nAB", "2",
         "AB - 1 - 5  ;  "},
        // X CR LF X CR LF: the sequences of 3 at 1 and 4 are both X CR LF.
        {"line break inside a repeated sequence", "X\r\nX\r\n", "X\r\nX\r\n", "3",
         "X\r\n - 1 - 4  ;  "},
        // A CR LF A CR LF with N = 2: "A CR" at 1 and 4, "CR LF" at 2 and 5. The half line
        // break that ends the first sequence is a whole one in the report box.
        {"half of a line break in a sequence", "A\r\nA\r\n", "A\r\nA\r\n", "2",
         "A\r\n - 1 - 4  ;  \r\n - 2 - 5  ;  "},
        // An emoji is one character: the second pair starts at 3.
        {"ciphertext with an emoji", "\U0001F600A\U0001F600A", "\U0001F600A\U0001F600A", "2",
         "\U0001F600A - 1 - 3  ;  "},
        // e, combining acute, x, e, combining acute: the mark is a character of its own.
        {"ciphertext with combining marks", "e\u0301xe\u0301", "e\u0301xe\u0301", "2",
         "e\u0301 - 1 - 4  ;  "},
        // UTF-16 literals: QString's conversion from UTF-8 would drop the leading U+FEFF.
        {"ciphertext whose first repeat starts with U+FEFF", QStringLiteral("\ufeffA\ufeffA"),
         QStringLiteral("\ufeffA\ufeffA"), "2", QStringLiteral("\ufeffA - 1 - 3  ;  ")},
        {"1,000 times the same letter with N = 1", sameLetter, sameLetter, "1", sameLetterReport},
    };
    for (const CipherCase& c : ciphers) {
        const Fields start = boxes("", "", "", c.length);
        Fields expected = start;
        expected.sifr = c.field;
        expected.znaky = c.report;
        QTest::newRow(c.row) << start << Actions{paste(cipher, c.pasted), click(search)}
                             << QStringList{} << expected << none;
    }

    // Keys pressed in the key box, which holds "AB"; the clipboard holds "XYZ" and the
    // plaintext box a text, so that neither a paste nor an Encrypt would go unseen.
    struct KeyCase {
        const char* row;
        Actions actions;
        bool refused;
        QString focus;
    };
    const KeyCase keys[] = {
        {"Ctrl+V in the key box", {press(key, Qt::Key_V, "\x16", Qt::ControlModifier)}, true, key},
        {"Ctrl+C in the key box",
         {selectAll(key), press(key, Qt::Key_C, "\x03", Qt::ControlModifier)},
         true,
         key},
        {"Enter in the key box", {press(key, Qt::Key_Return, "\r")}, false, key},
        {"Tab in the key box", {press(key, Qt::Key_Tab, "\t")}, false, encrypt},
        {"zero-width joiner typed into the key box",
         {press(key, Qt::Key_unknown, QStringLiteral("\u200d"))},
         true,
         key},
        {"private-use character typed into the key box",
         {press(key, Qt::Key_unknown, QStringLiteral("\ue000"))},
         true,
         key},
        {"Ctrl+[ in the key box",
         {press(key, Qt::Key_BracketLeft, "\x1b", Qt::ControlModifier)},
         true,
         key},
        // Windows sends Ctrl+Backspace as character 127 and Ctrl+Enter as 10: no letters.
        {"Ctrl+Backspace in the key box",
         {press(key, Qt::Key_Backspace, "\x7f", Qt::ControlModifier)},
         true,
         key},
        {"Ctrl+Enter in the key box",
         {press(key, Qt::Key_Return, "\n", Qt::ControlModifier)},
         true,
         key},
    };
    for (const KeyCase& c : keys) {
        const Fields start = boxes("HELLO", "AB", "");
        QTest::newRow(c.row) << start << c.actions
                             << (c.refused ? QStringList{wrongKeyChar} : QStringList{}) << start
                             << c.focus;
    }
}

void HostileInputs::input() {
    QFETCH(Fields, start);
    QFETCH(Actions, actions);
    QFETCH(QStringList, messages);
    QFETCH(Fields, expected);
    QFETCH(QString, focus);

    QElapsedTimer clock;
    clock.start();
    setFields(start);
    QApplication::clipboard()->setText(QStringLiteral("XYZ"));

    QStringList problems;
    QStringList seen;
    for (const Action& action : actions) {
        const Fields before = fields();
        const QString clipboardBefore = QApplication::clipboard()->text();
        support::MessageCatcher catcher;
        run(action);
        if (QTest::currentTestFailed()) {
            return;
        }
        for (const QString& title : catcher.titles) {
            if (title != QStringLiteral("Chyba")) {
                problems << QStringLiteral("a message box titled \"%1\"").arg(title);
            }
        }
        problems << catcher.oddities;
        seen << catcher.texts;
        if (!catcher.texts.isEmpty() && fields() != before) {
            problems << QStringLiteral("a box changed together with a message: ") +
                            fieldDifferences(fields(), before).join(QStringLiteral("; "));
        }
        // The user goes on typing without a click: the window has the keyboard again.
        if (!catcher.texts.isEmpty() && !m_window->isActiveWindow() &&
            !QTest::qWaitForWindowActive(m_window.get())) {
            problems << QStringLiteral("the window is not active after the message");
        }
        if (action.kind == Action::Press && QApplication::clipboard()->text() != clipboardBefore) {
            problems << QStringLiteral("a key press changed the clipboard to %1")
                            .arg(describe(QApplication::clipboard()->text()));
        }
        if (QApplication::overrideCursor() != nullptr) {
            problems << QStringLiteral("the wait cursor is still on");
        }
    }
    if (seen != messages) {
        problems << QStringLiteral("messages [%1], expected [%2]")
                        .arg(seen.join(QStringLiteral(" | ")),
                             messages.join(QStringLiteral(" | ")));
    }
    problems << fieldDifferences(fields(), expected);
    if (!focus.isEmpty()) {
        QWidget* focused = QApplication::focusWidget();
        if (focused == nullptr || focused->objectName() != focus) {
            problems << QStringLiteral("the focus is on %1, expected on %2")
                            .arg(focused != nullptr ? focused->objectName()
                                                    : QStringLiteral("none"),
                                 focus);
        }
    }
    if (clock.elapsed() > 2000) {
        qInfo("%s took %.1f s", QTest::currentDataTag(),
              static_cast<double>(clock.elapsed()) / 1000.0);
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("\n  "))));
}

QTEST_MAIN(HostileInputs)
#include "hostile_inputs.moc"
