// Allocations that fail on demand, as when memory runs out on a huge text: in a click of the
// real window, in what a user does in its multi-line box (a key, a paste, a drop, an input
// method), and in an edit of the box on its own. Its own program, since it replaces the
// global operator new (failing_allocation.cpp), and since Qt, which is not written to survive
// a failed allocation, leaks what it was building whenever one fails inside it.

#include "failing_allocation.h"
#include "line_breaker.h"
#include "text_box.h"
#include "window_driver.h"
#include "window_fixture.h"

#include "expected_messages.h"

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <vector>

using Starts = std::vector<linebreak::Index>;

namespace {
const QStringList boxNames = {"txtOtv", "txtKey", "txtSifr", "txtPocetZnakov", "txtZnaky"};
const QStringList startTexts = {"HELLO", "KEY", "ABAB", "2", "old  ;  "};

QStringList boxTexts(const QWidget& window) {
    QStringList texts;
    for (const QString& name : boxNames) {
        if (auto* multiLine = window.findChild<TextBox*>(name)) {
            texts << multiLine->text();
        } else {
            texts << window.findChild<QLineEdit*>(name)->text();
        }
    }
    return texts;
}

void setBoxTexts(QWidget& window, const QStringList& texts) {
    for (qsizetype i = 0; i < boxNames.size(); ++i) {
        if (auto* multiLine = window.findChild<TextBox*>(boxNames[i])) {
            multiLine->replaceText(texts[i]);
        } else {
            window.findChild<QLineEdit*>(boxNames[i])->setText(texts[i]);
        }
    }
}
} // namespace

class FailedAllocation : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void clickOfTheWindow_data();
    void clickOfTheWindow();
    void userEditInTheWindow_data();
    void userEditInTheWindow();
    void editOfTheBox_data();
    void editOfTheBox();
};

void FailedAllocation::initTestCase() {
    support::WindowFixture::initTestCase();
}

void FailedAllocation::clickOfTheWindow_data() {
    QTest::addColumn<QString>("button");
    QTest::newRow("Encrypt") << "cmdSifrovat";
    QTest::newRow("Search") << "cmdVyhladat";
    QTest::newRow("Example") << "cmdPriklad";
    QTest::newRow("Clear") << "cmdVymazat";
}

// Each allocation of a click fails in turn, from the first on, until the click gets through:
// each time the out-of-memory message comes up without the wait cursor, the cursor is off
// afterwards and every box holds what it held before.
void FailedAllocation::clickOfTheWindow() {
    QFETCH(QString, button);
    support::WindowFixture window;
    window.open(support::WindowFixture::Wait::Exposed);
    if (QTest::currentTestFailed()) {
        return;
    }
    auto* target = window->findChild<QToolButton*>(button);
    QVERIFY(target != nullptr);

    for (std::size_t nth = 1;; ++nth) {
        setBoxTexts(*window, startTexts);
        support::MessageCatcher catcher;
        // The button's signal stands for the click, whose event delivery is Qt's.
        failingAllocation::arm(nth);
        emit target->clicked();
        failingAllocation::disarm();
        const QString where = QStringLiteral("allocation %1").arg(nth);
        QVERIFY2(QApplication::overrideCursor() == nullptr, qPrintable(where));
        if (!failingAllocation::fired()) {
            QVERIFY2(catcher.texts.isEmpty(), qPrintable(where));
            QVERIFY2(nth > 1, "the click allocates nothing"); // so a failure was tried
            break;
        }
        QCOMPARE(catcher.texts, QStringList{support::qstr(expected::outOfMemory)});
        QCOMPARE(catcher.waitCursors, QList<bool>{false});
        QVERIFY2(boxTexts(*window) == startTexts,
                 qPrintable(where + ": " + boxTexts(*window).join(" | ")));
    }
}

void FailedAllocation::userEditInTheWindow_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("added"); // at the start of the plaintext box's text
    QTest::newRow("typed key") << "key"
                               << "x";
    QTest::newRow("paste") << "paste"
                           << "pasted words";
    QTest::newRow("drop") << "drop"
                          << "dropped words";
    QTest::newRow("input method commit") << "input method"
                                         << "č";
    QTest::newRow("paste from the menu") << "menu paste"
                                         << "pasted words";
    QTest::newRow("screen reader's insertion") << "screen reader"
                                               << "read words";
}

// Each allocation of a user's edit in the plaintext box (by keys, the mouse, an input method, its
// menu or a screen reader) fails in turn: no exception leaves the
// box's event, and either the window shows its out-of-memory message with every box as it was,
// or (an allocation after the edit, in painting or a signal, failed) the edit is made whole
// without a message.
void FailedAllocation::userEditInTheWindow() {
    QFETCH(QString, action);
    QFETCH(QString, added);
    support::WindowFixture window;
    window.open(support::WindowFixture::Wait::Exposed);
    if (QTest::currentTestFailed()) {
        return;
    }
    auto* box = window->findChild<TextBox*>(QStringLiteral("txtOtv"));
    // Lines after the edit, which the box keeps track of before the edit counts as made: Qt's
    // strings allocate beside operator new, so these are the allocations that can fail first.
    QStringList start = startTexts;
    start[0] = QStringLiteral("HELLO ").repeated(40);
    QStringList edited = start;
    edited[0].prepend(added);
    int messages = 0;

    for (std::size_t nth = 1;; ++nth) {
        setBoxTexts(*window, start);
        box->setFocus();
        box->setCursorPosition(0);
        // Every event is made before the allocations start failing: its delivery is Qt's.
        QApplication::clipboard()->setText(added);
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, added);
        QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
        QMimeData data;
        data.setText(added);
        // Before the first character.
        const QPoint first(5, 5);
        QDropEvent drop(first, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        if (action == QLatin1String("drop")) {
            // The drag comes over the box first.
            QDragEnterEvent enter(first, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(box->viewport(), &enter);
        }
        QInputMethodEvent commit;
        commit.setCommitString(added);
        QObject* receiver = action == QLatin1String("drop") ? box->viewport() : box;
        QEvent* event = action == QLatin1String("key")     ? static_cast<QEvent*>(&typed)
                        : action == QLatin1String("paste") ? static_cast<QEvent*>(&paste)
                        : action == QLatin1String("drop")  ? static_cast<QEvent*>(&drop)
                                                           : static_cast<QEvent*>(&commit);
        // The menu's Paste, and a screen reader's insertion.
        const std::unique_ptr<QMenu> menu(box->createStandardContextMenu());
        QAction* menuPaste = menu->findChild<QAction*>(QStringLiteral("edit-paste"));
        // Its signal stands for the click; the menu's own handling of the click is Qt's.
        QObject::disconnect(menuPaste, &QAction::triggered, menu.get(), nullptr);
        QAccessibleEditableTextInterface* reader =
            QAccessible::queryAccessibleInterface(box)->editableTextInterface();
        support::MessageCatcher catcher;
        bool escaped = false;
        failingAllocation::arm(nth);
        try {
            if (action == QLatin1String("menu paste")) {
                emit menuPaste->triggered();

            } else if (action == QLatin1String("screen reader")) {
                reader->insertText(0, added);
            } else {
                QCoreApplication::sendEvent(receiver, event);
            }
        } catch (...) {
            escaped = true;
        }
        failingAllocation::disarm();
        QCoreApplication::processEvents(); // the window's message comes after the box's event
        const QString where = QStringLiteral("allocation %1").arg(nth);
        QVERIFY2(!escaped, qPrintable(where + ": an exception left the box"));
        QVERIFY2(catcher.oddities.isEmpty(), qPrintable(where));
        if (!failingAllocation::fired()) {
            QVERIFY2(catcher.texts.isEmpty(), qPrintable(where));
            QCOMPARE(boxTexts(*window), edited);
            QVERIFY2(nth > 1, "the edit allocates nothing"); // so a failure was tried
            break;
        }
        if (catcher.texts.isEmpty()) {
            QVERIFY2(boxTexts(*window) == edited,
                     qPrintable(where + ": " + boxTexts(*window).join(" | ")));
        } else {
            ++messages;
            QCOMPARE(catcher.texts, QStringList{support::qstr(expected::outOfMemory)});
            QCOMPARE(catcher.titles, QStringList{QStringLiteral("Chyba")});
            QVERIFY2(boxTexts(*window) == start,
                     qPrintable(where + ": " + boxTexts(*window).join(" | ")));
        }
    }
    QVERIFY(messages > 0);
}

void FailedAllocation::editOfTheBox_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("added"); // to the old text, or the whole new one
    QTest::newRow("append") << "append" << QStringLiteral("\u2029more words ");
    QTest::newRow("replace") << "replace" << QStringLiteral("short");
    QTest::newRow("type") << "type" << QStringLiteral("x");
    // An accent typed after the first letter: Delete takes the two writings as two undo steps.
    QTest::newRow("Delete of a letter and an accent written apart") << "delete" << QString();
}

// Each allocation of an edit fails in turn: the box then holds its old text, broken into the
// same lines as before, or the new one with its own lines (a failure after the change, in
// Qt's painting or a signal, leaves the change made); never a mix.
void FailedAllocation::editOfTheBox() {
    QFETCH(QString, edit);
    QFETCH(QString, added);
    const bool deletes = edit == QLatin1String("delete");
    const QString words = QString(QStringLiteral("word ")).repeated(200);
    const QString start = deletes ? QStringLiteral("w\u0301") + words.mid(1) : words;
    const QString after = edit == QLatin1String("replace") ? added
                          : deletes                        ? words.mid(1)
                                                           : start + added;
    auto box = std::make_unique<TextBox>(nullptr);
    box->setFixedSize(393, 89); // as the window's plaintext box
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    box->setFocus();
    const auto lineStarts = [&box] {
        Starts starts;
        for (qsizetype line = 0; line < box->lineCount(); ++line) {
            starts.push_back(static_cast<linebreak::Index>(box->lineStart(line)));
        }
        return starts;
    };
    const auto setUp = [&] {
        box->replaceText(words);
        if (deletes) {
            box->setCursorPosition(1);
            QTest::sendKeyEvent(QTest::Click, box.get(), Qt::Key_unknown, QStringLiteral("\u0301"),
                                {});
            box->setCursorPosition(0);
        } else {
            box->setCursorPosition(start.size());
        }
    };
    setUp();
    QCOMPARE(box->text(), start);
    const Starts startLines = lineStarts();
    for (std::size_t nth = 1;; ++nth) {
        setUp();
        bool threw = false;
        failingAllocation::arm(nth);
        try {
            if (edit == QLatin1String("append")) {
                box->appendText(QStringLiteral("\nmore words "));
            } else if (edit == QLatin1String("replace")) {
                box->replaceText(QStringLiteral("short"));
            } else if (deletes) {
                QTest::keyClick(box.get(), Qt::Key_Delete);
            } else {
                QTest::keyClick(box.get(), Qt::Key_X);
            }
        } catch (const std::bad_alloc&) {
            threw = true;
        }
        failingAllocation::disarm();
        const QString where = QStringLiteral("allocation %1").arg(nth);
        if (box->text() == start) {
            QVERIFY2(threw || failingAllocation::fired(), qPrintable(where));
            QVERIFY2(lineStarts() == startLines, qPrintable(where));
        } else {
            QVERIFY2(box->text() == after, qPrintable(where));
            if (!failingAllocation::fired()) {
                break;
            }
        }
        // Its lines are those of its text, as breaking the text anew gives them.
        const Starts lines = lineStarts();
        box->replaceText(QString(box->text()));
        QVERIFY2(lineStarts() == lines, qPrintable(where));
    }
}

QTEST_MAIN(FailedAllocation)
#include "failed_allocation_test.moc"
