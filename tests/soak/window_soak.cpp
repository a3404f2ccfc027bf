// A seeded random walk over the real window: clicks on the five buttons, keys typed and texts
// pasted into every box, texts entered into the length box, every message box dismissed with
// OK. After each step the five boxes, the messages seen and the pointer must be what a plain
// model of the window predicts from the same steps.
//
// SOAK_SEED picks the walk (1 by default), SOAK_STEPS its length (3000 by default). A failure
// names the seed, the step and the steps before it, so the walk can be replayed up to there.

#include "reference.h"
#include "window_driver.h"
#include "window_fixture.h"
#include "window_logic.h"

#include "expected_messages.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <random>

using support::asBoxText;
using support::codePoints;
using support::qstr;

namespace {

// Search is checked with the pairwise reference up to this length of the ciphertext; beyond it
// the reference is slow (one letter repeated costs it the cube of the length). A longer
// ciphertext is checked against the invariants that the report must satisfy instead
// (repeatsByInvariants); on every short one the two checks are compared as well.
constexpr std::size_t referenceLimit = 250;
// Above this many characters in all boxes together the walk clears the window, so that reading
// the boxes after every step stays cheap.
constexpr std::size_t clearAbove = 100'000;
// The length box holds two characters; a key may be of any length.
constexpr qsizetype lengthCapacity = 2;
constexpr qsizetype keyCapacity = std::numeric_limits<qsizetype>::max();

// The rules of the window, as a user reads them, applied to the boxes' texts.
struct Model {
    // Multi-line boxes as the commands see them: a line break is CR LF.
    std::u32string otv;
    std::u32string sifr;
    std::u32string znaky;
    // Single-line boxes in UTF-16, the unit in which their length limits count.
    QString key;
    QString length = QStringLiteral("3");
};

// Spaces and tabs around the number are ignored; the rest must be one or two digits.
int sequenceLength(std::u32string_view text) {
    const auto blank = [](char32_t c) { return c == U' ' || c == U'\t'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    if (text.empty() || text.size() > 2) {
        return 0;
    }
    int value = 0;
    for (char32_t c : text) {
        if (c < U'0' || c > U'9') {
            return 0;
        }
        value = value * 10 + static_cast<int>(c - U'0');
    }
    return value; // 0 for "0" and "00": not a valid length either
}

// The report rebuilt from its invariants: every sequence of n characters with two or more
// occurrences, all its positions ascending, records in the order of their first positions.
// Gathering every window's positions in an ordered map gives exactly that, in n L log L.
RepeatTable repeatsByInvariants(std::u32string_view text, std::size_t n) {
    RepeatTable table;
    if (n == 0 || n > text.size()) {
        return table;
    }
    std::map<std::u32string_view, std::vector<std::size_t>> occurrences;
    for (std::size_t i = 0; i + n <= text.size(); ++i) {
        occurrences[text.substr(i, n)].push_back(i + 1);
    }
    for (auto& [sequence, positions] : occurrences) {
        if (positions.size() >= 2) {
            table.push_back(RepeatEntry{std::u32string(sequence), std::move(positions)});
        }
    }
    std::sort(table.begin(), table.end(), [](const RepeatEntry& a, const RepeatEntry& b) {
        return a.positions.front() < b.positions.front();
    });
    return table;
}

// A short text, escaped and cut, for the list of steps printed on a failure.
QString shown(std::u32string_view text) {
    QString out;
    for (char32_t c : text.substr(0, 40)) {
        if (c == U'\r') {
            out += QStringLiteral("\\r");
        } else if (c == U'\n') {
            out += QStringLiteral("\\n");
        } else if (const QChar::Category category = QChar::category(c);
                   c != U' ' &&
                   (!QChar::isPrint(c) || category == QChar::Separator_Space ||
                    category == QChar::Mark_NonSpacing || category == QChar::Other_Format ||
                    category == QChar::Other_PrivateUse)) {
            out += QStringLiteral("\\u%1").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0'));
        } else {
            out += qstr(std::u32string_view(&c, 1));
        }
    }
    const QString cut = text.size() > 40 ? QStringLiteral("...") : QString();
    return QStringLiteral("\"%1%2\" (%3 characters)").arg(out, cut).arg(text.size());
}

// One key press with the text the keyboard attaches to it.
struct Keystroke {
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    QString text;
    QString name;
};

Keystroke keyOf(Qt::Key key, const QString& text, const QString& name,
                Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return Keystroke{key, modifiers, text, name};
}

const std::u32string_view diacritics = U"áäčďéíĺľňóôŕšťúýžÁÄČĎÉÍĽŇÓÔŠŤÚÝŽ";
const std::u32string_view punctuation = U".,;:!?-()\"'/+*=_";
// Characters beyond the 16-bit range; the last is a flag, two code points.
const std::u32string_view emoji[] = {U"\U0001F600", U"\U0001F511", U"\U0001F1F8\U0001F1F0"};

QLatin1String nameOf(Field box) {
    const std::string_view name = fieldName(box);
    return QLatin1String(name.data(), static_cast<qsizetype>(name.size()));
}

} // namespace

class WindowSoak : public QObject {
    Q_OBJECT

public:
    WindowSoak() {
        // Qt Test stops a test function after five minutes; a long walk is given an hour per
        // 100,000 steps instead, unless QTEST_FUNCTION_TIMEOUT says otherwise. Read by Qt Test
        // when the first test function starts, so it is set before.
        const qint64 steps = qEnvironmentVariable("SOAK_STEPS").toLongLong();
        if (steps > 10'000 && !qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT")) {
            qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number(steps * 36));
        }
    }

private slots:
    void initTestCase();
    void randomWalk();

private:
    void openWindow();
    void step();
    void click();
    void typeKeys();
    void paste();
    void enterLength();
    void huge();

    // Effects of single actions on the model.
    void typeIntoModel(Field box, const Keystroke& key);
    void pasteIntoModel(Field box, const std::u32string& text, bool replaceAll);
    void clearInModel();
    void encryptInModel();
    void searchInModel();

    // What the walk does next, drawn from the seeded generator.
    int uniform(int from, int to) { return std::uniform_int_distribution<int>(from, to)(m_random); }
    bool chance(double p) { return std::bernoulli_distribution(p)(m_random); }
    template <class T> T pick(std::initializer_list<T> items) {
        return items.begin()[uniform(0, static_cast<int>(items.size()) - 1)];
    }
    char32_t pickFrom(std::u32string_view set) {
        return set[static_cast<std::size_t>(uniform(0, static_cast<int>(set.size()) - 1))];
    }
    Keystroke randomKey(Field box);
    std::u32string randomText(std::size_t length);

    QWidget* widget(Field box) const { return m_window->findChild<QWidget*>(nameOf(box)); }
    QWidget* focusAtEnd(Field box);
    TextBox* multiLine(Field box) const { return qobject_cast<TextBox*>(widget(box)); }
    QLineEdit* lineEdit(Field box) const { return qobject_cast<QLineEdit*>(widget(box)); }
    std::u32string& modelText(Field box);

    QStringList differences() const;
    void note(const QString& description);

    std::mt19937_64 m_random;
    support::WindowFixture m_window;
    Model m_model;
    QStringList m_expectedMessages; // of the step under way
    QString m_expectedFocus;        // the control a command put the focus on, if any
    std::unique_ptr<support::MessageCatcher> m_catcher;
    std::deque<QString> m_history;
    qint64 m_step = 0;

    // What the walk did, for the summary.
    int m_closes = 0;
    int m_messages = 0;
    int m_searchesByReference = 0;
    int m_searchesByInvariants = 0;
    int m_hugePastes = 0;
    int m_forcedClears = 0;
};

void WindowSoak::initTestCase() {
    support::WindowFixture::initTestCase();
}

void WindowSoak::openWindow() {
    m_window.open(support::WindowFixture::Wait::Active);
    if (QTest::currentTestFailed()) {
        return;
    }
    m_model = Model{};
}

std::u32string& WindowSoak::modelText(Field box) {
    switch (box) {
    case Field::txtOtv:
        return m_model.otv;
    case Field::txtSifr:
        return m_model.sifr;
    default:
        return m_model.znaky;
    }
}

void WindowSoak::note(const QString& description) {
    m_history.push_back(QStringLiteral("step %1: %2").arg(m_step).arg(description));
    if (m_history.size() > 12) {
        m_history.pop_front();
    }
}

void WindowSoak::randomWalk() {
    bool ok = false;
    const qint64 steps = qEnvironmentVariableIsSet("SOAK_STEPS")
                             ? qEnvironmentVariable("SOAK_STEPS").toLongLong(&ok)
                             : (ok = true, 3000);
    QVERIFY2(ok && steps >= 0, "SOAK_STEPS must be a whole number");
    const quint64 seed = qEnvironmentVariableIsSet("SOAK_SEED")
                             ? qEnvironmentVariable("SOAK_SEED").toULongLong(&ok)
                             : (ok = true, 1);
    QVERIFY2(ok, "SOAK_SEED must be a whole number");
    m_random.seed(seed);

    QElapsedTimer clock;
    clock.start();
    openWindow();
    const auto failure = [&](const QStringList& problems) {
        QString history;
        for (const QString& line : m_history) {
            history += QStringLiteral("\n  ") + line;
        }
        return QStringLiteral("seed %1, step %2 of %3:\n  %4\nlast steps:%5\n"
                              "replay: SOAK_SEED=%1 SOAK_STEPS=%2")
            .arg(seed)
            .arg(m_step)
            .arg(steps)
            .arg(problems.join(QStringLiteral("\n  ")), history);
    };
    for (m_step = 1; m_step <= steps; ++m_step) {
        m_expectedMessages.clear();
        m_expectedFocus.clear();
        m_catcher = std::make_unique<support::MessageCatcher>();
        step();
        if (QTest::currentTestFailed()) {
            qWarning("%s", qPrintable(failure({QStringLiteral("the step itself failed")})));
            return;
        }
        QCoreApplication::processEvents(); // paint and lay out, as between two user actions
        const QStringList seenTexts = m_catcher->texts;
        QStringList problems;
        if (seenTexts != m_expectedMessages) {
            problems << QStringLiteral("messages seen [%1], expected [%2]")
                            .arg(seenTexts.join(QStringLiteral(" | ")),
                                 m_expectedMessages.join(QStringLiteral(" | ")));
        }
        for (const QString& title : m_catcher->titles) {
            if (title != QStringLiteral("Chyba")) {
                problems << QStringLiteral("message box titled \"%1\"").arg(title);
            }
        }
        for (const QString& odd : m_catcher->oddities) {
            problems << QStringLiteral("unexpected modal window: %1").arg(odd);
        }
        m_catcher.reset();
        m_messages += static_cast<int>(seenTexts.size());
        if (QApplication::overrideCursor() != nullptr) {
            problems << QStringLiteral("the wait cursor is still on");
        }
        if (!seenTexts.isEmpty() || !m_expectedFocus.isEmpty()) {
            // The user goes on typing without a click: the window has the keyboard again.
            if (!m_window->isActiveWindow() && !QTest::qWaitForWindowActive(m_window.get())) {
                problems << QStringLiteral("the window does not become active again");
            }
        }
        if (!m_expectedFocus.isEmpty()) {
            const QWidget* focused = QApplication::focusWidget();
            if (focused == nullptr || focused->objectName() != m_expectedFocus) {
                problems << QStringLiteral("the focus is on %1, expected on %2")
                                .arg(focused != nullptr ? focused->objectName()
                                                        : QStringLiteral("nothing"),
                                     m_expectedFocus);
            }
        }
        problems << differences();
        problems.removeAll(QString());
        if (!problems.isEmpty()) {
            QFAIL(qPrintable(failure(problems)));
        }
    }
    m_window.reset();
    qInfo("seed %llu: %lld steps in %.1f s; %d messages, %d searches checked by the pairwise "
          "reference and %d by invariants, %d closes, %d pastes of 1,000,000 characters, "
          "%d clears of a full window",
          seed, steps, static_cast<double>(clock.elapsed()) / 1000.0, m_messages,
          m_searchesByReference, m_searchesByInvariants, m_closes, m_hugePastes, m_forcedClears);
}

QStringList WindowSoak::differences() const {
    QStringList out;
    const auto compare = [&out](const char* box, std::u32string_view shownText,
                                std::u32string_view expected) {
        if (shownText != expected) {
            std::size_t at = 0;
            while (at < shownText.size() && at < expected.size() && shownText[at] == expected[at]) {
                ++at;
            }
            out << QStringLiteral("%1 holds %2, expected %3; they differ from character %4 on")
                       .arg(QLatin1String(box), shown(shownText), shown(expected))
                       .arg(at + 1);
        }
    };
    compare("txtOtv", support::boxField(*multiLine(Field::txtOtv)), m_model.otv);
    compare("txtKey", codePoints(lineEdit(Field::txtKey)->text()), codePoints(m_model.key));
    compare("txtSifr", support::boxField(*multiLine(Field::txtSifr)), m_model.sifr);
    compare("txtPocetZnakov", codePoints(lineEdit(Field::txtPocetZnakov)->text()),
            codePoints(m_model.length));
    compare("txtZnaky", support::boxField(*multiLine(Field::txtZnaky)), m_model.znaky);
    if (lineEdit(Field::txtKey)->text() != m_model.key ||
        lineEdit(Field::txtPocetZnakov)->text() != m_model.length) {
        out << QStringLiteral("a single-line box differs in its UTF-16 units");
    }
    return out;
}

void WindowSoak::step() {
    const std::size_t total = m_model.otv.size() + m_model.sifr.size() + m_model.znaky.size() +
                              static_cast<std::size_t>(m_model.key.size());
    if (total > clearAbove) {
        ++m_forcedClears;
        note(QStringLiteral("click cmdVymazat (the boxes hold %1 characters)").arg(total));
        clearInModel();
        QTest::mouseClick(m_window->findChild<QToolButton*>(QStringLiteral("cmdVymazat")),
                          Qt::LeftButton);
        return;
    }
    const int what = uniform(0, 99);
    if (what < 36) {
        click();
    } else if (what < 66) {
        typeKeys();
    } else if (what < 90) {
        paste();
    } else if (what < 99) {
        enterLength();
    } else if (chance(0.07)) {
        huge();
    } else {
        paste();
    }
}

void WindowSoak::click() {
    // Search is cheap to check only on a short ciphertext, so a long one is cleared more often.
    const bool longCipher = m_model.sifr.size() > referenceLimit;
    struct Button {
        const char* name;
        int weight;
    };
    const Button buttons[] = {{"cmdSifrovat", 10},
                              {"cmdVyhladat", 10},
                              {"cmdPriklad", 3},
                              {"cmdVymazat", longCipher ? 6 : 2},
                              {"cmdZrusit", 1}};
    int draw = uniform(0, 25 + (longCipher ? 4 : 0));
    const Button* button = &buttons[0];
    for (const Button& b : buttons) {
        if (draw < b.weight) {
            button = &b;
            break;
        }
        draw -= b.weight;
    }
    // Zrusit closes the window; it is clicked far less often than the others.
    if (button->name == std::string_view("cmdZrusit") && !chance(0.2)) {
        button = &buttons[uniform(0, 3)];
    }
    const QString name = QLatin1String(button->name);
    note(QStringLiteral("click %1").arg(name));
    auto* target = m_window->findChild<QToolButton*>(name);
    QVERIFY2(target != nullptr, button->name);

    if (name == QLatin1String("cmdSifrovat")) {
        encryptInModel();
    } else if (name == QLatin1String("cmdVyhladat")) {
        searchInModel();
    } else if (name == QLatin1String("cmdPriklad")) {
        m_model.otv = std::u32string(expected::examplePlaintext);
        m_model.key = qstr(expected::exampleKey);
        m_model.length = qstr(expected::exampleLength);
    } else if (name == QLatin1String("cmdVymazat")) {
        clearInModel();
    }
    QTest::mouseClick(target, Qt::LeftButton);

    if (name == QLatin1String("cmdZrusit")) {
        ++m_closes;
        QVERIFY2(!m_window->isVisible(), "Zrusit left the window open");
        m_window.reset();
        QCoreApplication::processEvents();
        openWindow();
    }
}

void WindowSoak::clearInModel() {
    m_model.otv.clear();
    m_model.sifr.clear();
    m_model.key.clear();
    m_model.znaky.clear();
    m_expectedFocus = QStringLiteral("txtOtv");
}

void WindowSoak::encryptInModel() {
    if (m_model.otv.empty()) {
        m_expectedMessages << qstr(expected::emptyPlaintext);
        m_expectedFocus = QStringLiteral("txtOtv");
        return;
    }
    const std::u32string key = codePoints(m_model.key);
    if (key.empty()) {
        m_expectedMessages << qstr(expected::emptyKey);
        m_expectedFocus = QStringLiteral("txtKey");
        return;
    }
    if (!std::all_of(key.begin(), key.end(), support::isAsciiLetter)) {
        m_expectedMessages << qstr(expected::wrongKeyChar);
        m_expectedFocus = QStringLiteral("txtKey");
        return;
    }
    m_model.sifr += support::vigenere(m_model.otv, key);
}

void WindowSoak::searchInModel() {
    const int n = sequenceLength(codePoints(m_model.length));
    if (n < 1) {
        m_expectedMessages << qstr(expected::wrongLength);
        m_expectedFocus = QStringLiteral("txtPocetZnakov");
        return;
    }
    RepeatTable table;
    if (m_model.sifr.size() <= referenceLimit) {
        ++m_searchesByReference;
        table = referenceRepeats(m_model.sifr, static_cast<std::size_t>(n));
        // The invariants agree with the reference wherever both are cheap.
        QVERIFY2(repeatsByInvariants(m_model.sifr, static_cast<std::size_t>(n)) == table,
                 "the model's two searches disagree");
    } else {
        ++m_searchesByInvariants;
        table = repeatsByInvariants(m_model.sifr, static_cast<std::size_t>(n));
    }
    // A sequence may hold half of a CR LF; in the report box it becomes a whole line break.
    m_model.znaky += asBoxText(referenceReport(table));
}

Keystroke WindowSoak::randomKey(Field box) {
    const bool keyBox = box == Field::txtKey;
    switch (uniform(0, keyBox ? 14 : 12)) {
    case 0:
    case 1:
    case 2: {
        const int letter = uniform(0, 25);
        const bool capital = chance(0.4);
        const QChar c = QChar(static_cast<char16_t>((capital ? u'A' : u'a') + letter));
        return keyOf(static_cast<Qt::Key>(Qt::Key_A + letter), c, c,
                     capital ? Qt::ShiftModifier : Qt::NoModifier);
    }
    case 3: {
        const int digit = uniform(0, 9);
        const QString text = QString::number(digit);
        return keyOf(static_cast<Qt::Key>(Qt::Key_0 + digit), text, text);
    }
    case 4:
        return keyOf(Qt::Key_Space, QStringLiteral(" "), QStringLiteral("Space"));
    case 5: {
        const QString c = qstr(std::u32string(1, pickFrom(diacritics)));
        return keyOf(Qt::Key_unknown, c, c);
    }
    case 6: {
        const QString c = qstr(std::u32string(1, pickFrom(punctuation)));
        return keyOf(Qt::Key_unknown, c, c);
    }
    case 7: {
        // Whole characters beyond the 16-bit range, a no-break space, a combining accent,
        // format characters (zero-width joiner, soft hyphen, the Persian zero-width non-joiner)
        // and a private-use character.
        const QString text = pick<QString>(
            {qstr(emoji[0]), qstr(emoji[1]), QStringLiteral("\u00a0"), QStringLiteral("\u0301"),
             QStringLiteral("\u00df"), QStringLiteral("\u200d"), QStringLiteral("\u00ad"),
             QStringLiteral("\u200c"), QStringLiteral("\ue000")});
        return keyOf(Qt::Key_unknown, text, shown(codePoints(text)));
    }
    case 8:
        return pick<Keystroke>(
            {keyOf(Qt::Key_Return, QStringLiteral("\r"), QStringLiteral("Enter")),
             keyOf(Qt::Key_Return, QStringLiteral("\r"), QStringLiteral("Shift+Enter"),
                   Qt::ShiftModifier),
             keyOf(Qt::Key_Enter, QStringLiteral("\r"), QStringLiteral("keypad Enter"),
                   Qt::KeypadModifier)});
    case 9:
        return keyOf(Qt::Key_Backspace, QStringLiteral("\b"), QStringLiteral("Backspace"));
    case 10:
        return pick<Keystroke>(
            {keyOf(Qt::Key_Delete, QStringLiteral("\x7f"), QStringLiteral("Delete")),
             keyOf(Qt::Key_Escape, QStringLiteral("\x1b"), QStringLiteral("Escape")),
             keyOf(Qt::Key_Tab, QStringLiteral("\t"), QStringLiteral("Tab"))});
    case 11:
    case 12: {
        // A control character that comes as text, with no key of its own.
        const char16_t code =
            static_cast<char16_t>(pick<int>({1, 2, 4, 7, 11, 12, 14, 20, 22, 26, 28, 31, 0x85}));
        return keyOf(Qt::Key_unknown, QString(QChar(code)),
                     QStringLiteral("control character %1").arg(static_cast<int>(code)));
    }
    default: {
        // Ctrl with a letter in the key box: the control character of that letter, which the
        // key filter refuses unless it is Backspace (Ctrl+H) or Enter (Ctrl+M).
        const char letter = pick<char>({'V', 'C', 'X', 'A', 'Z', 'H', 'M', 'I', 'Q'});
        return keyOf(static_cast<Qt::Key>(Qt::Key_A + (letter - 'A')),
                     QString(QChar(static_cast<char16_t>(letter - 'A' + 1))),
                     QStringLiteral("Ctrl+%1").arg(QLatin1Char(letter)), Qt::ControlModifier);
    }
    }
}

void WindowSoak::typeIntoModel(Field box, const Keystroke& key) {
    const auto removeLastOf = [](QString& text) {
        if (text.size() >= 2 && text.back().isLowSurrogate() &&
            text[text.size() - 2].isHighSurrogate()) {
            text.chop(2);
        } else if (!text.isEmpty()) {
            text.chop(1);
        }
    };
    const auto insertLine = [](QString& text, const QString& inserted, qsizetype capacity) {
        text += inserted.left(std::max<qsizetype>(0, capacity - text.size()));
    };
    const bool control = key.modifiers.testFlag(Qt::ControlModifier);

    if (box == Field::txtKey) {
        if (control) {
            const char32_t code = static_cast<char32_t>(key.key - Qt::Key_A + 1);
            if (code == 8) {
                removeLastOf(m_model.key);
            } else if (code != 13) {
                m_expectedMessages << qstr(expected::wrongKeyChar);
            }
            return;
        }
        switch (key.key) {
        case Qt::Key_Backspace:
            removeLastOf(m_model.key);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Delete: // at the end of the text: nothing to delete
            return;
        default:
            break;
        }
        for (char32_t c : codePoints(key.text)) {
            if (support::isAsciiLetter(c)) {
                const char16_t capital = static_cast<char16_t>(c >= U'a' ? c - 32 : c);
                insertLine(m_model.key, QString(QChar(capital)), keyCapacity);
            } else {
                m_expectedMessages << qstr(expected::wrongKeyChar);
            }
        }
        return;
    }

    // Any other box takes every typed character but a control character, where the cursor
    // is: at the end here.
    const bool printable = !key.text.isEmpty() && key.text[0].category() != QChar::Other_Control;
    if (box == Field::txtPocetZnakov) {
        if (key.key == Qt::Key_Backspace) {
            removeLastOf(m_model.length);
        } else if (printable && key.key != Qt::Key_Return && key.key != Qt::Key_Enter) {
            insertLine(m_model.length, key.text, lengthCapacity);
        }
        return;
    }
    std::u32string& text = modelText(box);
    switch (key.key) {
    case Qt::Key_Backspace:
        if (text.ends_with(U"\r\n")) {
            text.resize(text.size() - 2); // a line break is one character to the box
        } else if (!text.empty()) {
            text.pop_back();
        }
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        text += U"\r\n";
        return;
    default:
        if (printable && key.key != Qt::Key_Tab) {
            text += codePoints(key.text);
        }
    }
}

// Focuses a box with its cursor at the end, so that the model knows where the text goes.
QWidget* WindowSoak::focusAtEnd(Field box) {
    QWidget* target = widget(box);
    target->setFocus();
    if (multiLine(box) != nullptr) {
        QTest::keyClick(target, Qt::Key_End, Qt::ControlModifier);
    } else {
        QTest::keyClick(target, Qt::Key_End);
    }
    return target;
}

void WindowSoak::typeKeys() {
    const Field box = allFields[static_cast<std::size_t>(uniform(0, 4))];
    QWidget* target = focusAtEnd(box);
    const int count = uniform(1, 6);
    QStringList names;
    std::vector<Keystroke> keys;
    for (int i = 0; i < count; ++i) {
        keys.push_back(randomKey(box));
        names << keys.back().name;
        if (keys.back().key == Qt::Key_Tab) {
            break; // the focus has gone on to the next control
        }
    }
    note(QStringLiteral("type into %1: %2").arg(nameOf(box), names.join(QStringLiteral(" "))));
    for (const Keystroke& key : keys) {
        typeIntoModel(box, key);
        QTest::sendKeyEvent(QTest::Click, target, key.key, key.text, key.modifiers);
    }
}

std::u32string WindowSoak::randomText(std::size_t length) {
    static const std::u32string letters = U"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    static const std::u32string lineBreaks[] = {U"\r\n", U"\n", U"\r", U"\u2028", U"\u2029"};
    static const std::u32string odd[] = {U"\t",
                                         U"\u00a0",
                                         U"\u0301",
                                         U"\x01",
                                         U"\x7f",
                                         U"\u0085",
                                         U"\ufeff",
                                         std::u32string(1, 0),
                                         U"\u200d",
                                         U"\ue000",
                                         U"\U0001F468\u200D\U0001F469"};
    // Each text draws from one mixture: two or three letters (many repeats), letters only,
    // everything, or no ASCII letter at all.
    const int mixture = uniform(0, 3);
    const std::u32string few =
        mixture == 0 ? pick<std::u32string>({U"AB", U"ABC", U"AAB", U"aA"}) : std::u32string();
    std::u32string text;
    while (text.size() < length) {
        const int kind = uniform(0, 99);
        if (mixture == 0) {
            text += kind < 95 ? std::u32string(1, pickFrom(few)) : lineBreaks[uniform(0, 4)];
        } else if (mixture == 1) {
            text += pickFrom(letters);
        } else if (mixture == 2 && kind < 50) {
            text += pickFrom(letters);
        } else if (kind < 62) {
            text += pickFrom(U"0123456789");
        } else if (kind < 72) {
            text += U' ';
        } else if (kind < 80) {
            text += pickFrom(diacritics);
        } else if (kind < 85) {
            text += pickFrom(punctuation);
        } else if (kind < 90) {
            text += emoji[uniform(0, 2)];
        } else if (kind < 95) {
            text += lineBreaks[uniform(0, 4)];
        } else {
            text += odd[uniform(0, 10)];
        }
    }
    return text;
}

void WindowSoak::pasteIntoModel(Field box, const std::u32string& text, bool replaceAll) {
    // The box's paste is offered only with text on the clipboard; select all only with text in
    // the box. An empty paste therefore changes nothing, even over a selection.
    if (text.empty()) {
        return;
    }
    if (box == Field::txtKey || box == Field::txtPocetZnakov) {
        QString& line = box == Field::txtKey ? m_model.key : m_model.length;
        const qsizetype capacity = box == Field::txtKey ? keyCapacity : lengthCapacity;
        if (replaceAll) {
            line.clear();
        }
        // A single-line box keeps line breaks as they are and cuts what does not fit, in
        // UTF-16 units.
        line += qstr(text).left(std::max<qsizetype>(0, capacity - line.size()));
        return;
    }
    std::u32string& field = modelText(box);
    if (replaceAll) {
        field.clear();
    }
    field += asBoxText(text);
}

void WindowSoak::paste() {
    const Field box = allFields[static_cast<std::size_t>(uniform(0, 4))];
    std::size_t length = 0;
    const int size = uniform(0, 99);
    if (size < 5) {
        length = 0;
    } else if (size < 50) {
        length = static_cast<std::size_t>(uniform(1, 20));
    } else if (size < 85) {
        length = static_cast<std::size_t>(uniform(21, 300));
    } else {
        length = static_cast<std::size_t>(uniform(301, 30'000));
    }
    const std::u32string text = randomText(length);
    const bool replaceAll = chance(0.3);
    // The context menu mostly; Ctrl+V and Shift+Insert too, except that the key box refuses
    // Ctrl+V as a character (a typing step covers that).
    const int how = box == Field::txtKey ? pick<int>({0, 0, 2}) : pick<int>({0, 0, 1, 2});
    const char* const hows[] = {"context menu", "Ctrl+V", "Shift+Insert"};
    note(QStringLiteral("paste %1 into %2 by %3%4")
             .arg(shown(text), nameOf(box), QLatin1String(hows[how]),
                  replaceAll ? QStringLiteral(", all selected") : QString()));

    QApplication::clipboard()->setText(qstr(text));
    pasteIntoModel(box, text, replaceAll);
    QWidget* target = focusAtEnd(box);
    if (replaceAll) {
        support::runContextAction(target, support::MenuAction::SelectAll);
    }
    if (how == 0) {
        support::runContextAction(target, support::MenuAction::Paste);
    } else if (text.empty() && replaceAll) {
        // Ctrl+V of an empty clipboard deletes a selection in QLineEdit; a user pastes nothing
        // through the menu instead, which offers no paste then.
        support::runContextAction(target, support::MenuAction::Paste);
    } else if (how == 1) {
        QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
    } else {
        QTest::keyClick(target, Qt::Key_Insert, Qt::ShiftModifier);
    }
}

void WindowSoak::huge() {
    ++m_hugePastes;
    const Field box = allFields[static_cast<std::size_t>(uniform(0, 4))];
    const std::u32string text = randomText(1'000'000);
    note(QStringLiteral("paste %1 into %2 by context menu").arg(shown(text), nameOf(box)));
    QApplication::clipboard()->setText(qstr(text));
    pasteIntoModel(box, text, false);
    QWidget* target = widget(box);
    target->setFocus();
    QTest::keyClick(target, Qt::Key_End,
                    multiLine(box) != nullptr ? Qt::ControlModifier : Qt::NoModifier);
    support::runContextAction(target, support::MenuAction::Paste);
}

void WindowSoak::enterLength() {
    const QString text =
        chance(0.85) ? pick<QString>({"",  "0", "-1", "ab",  " 3",     "3 ",      "1.",        "99",
                                      "7", "1", "12", "123", "100",    "08",      "00",        " ",
                                      "2", "5", "3",  "4",   "\u0663", "1\u00a0", "\U0001F600"})
                     : qstr(randomText(static_cast<std::size_t>(uniform(1, 4))));
    const bool typed = chance(0.5);
    note(QStringLiteral("%1 %2 into txtPocetZnakov over all its text")
             .arg(typed ? QStringLiteral("type") : QStringLiteral("paste"),
                  shown(codePoints(text))));
    auto* box = lineEdit(Field::txtPocetZnakov);
    box->setFocus();
    support::runContextAction(box, support::MenuAction::SelectAll);
    QTest::keyClick(box, Qt::Key_Backspace);
    m_model.length.clear();
    if (typed) {
        // One key press per character; a character beyond 16 bits comes whole.
        for (char32_t c : codePoints(text)) {
            const Keystroke key = keyOf(c == U' ' ? Qt::Key_Space : Qt::Key_unknown,
                                        qstr(std::u32string(1, c)), QString());
            typeIntoModel(Field::txtPocetZnakov, key);
            QTest::sendKeyEvent(QTest::Click, box, key.key, key.text, key.modifiers);
        }
    } else {
        QApplication::clipboard()->setText(text);
        pasteIntoModel(Field::txtPocetZnakov, codePoints(text), false);
        support::runContextAction(box, support::MenuAction::Paste);
    }
}

QTEST_MAIN(WindowSoak)
#include "window_soak.moc"
