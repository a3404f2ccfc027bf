// Allocations that fail on demand, as when memory runs out on a huge text: in a click of the
// real window, and in an edit of the multi-line box. Its own program, since it replaces the
// global operator new (failing_allocation.cpp), and since Qt, which is not written to survive
// a failed allocation, leaks what it was building whenever one fails inside it.

#include "failing_allocation.h"
#include "line_breaker.h"
#include "sifrovanie.h"
#include "startup.h"
#include "text_box.h"
#include "window_driver.h"

#include "expected_messages.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <vector>

using Starts = std::vector<linebreak::Index>;

class FailedAllocation : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void clickOfTheWindow_data();
    void clickOfTheWindow();
    void editOfTheBox_data();
    void editOfTheBox();
};

void FailedAllocation::initTestCase() {
    useSlovak(*qApp);
    soak::quietenQtTestNoise();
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
    const std::unique_ptr<Sifrovanie> window = showMainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QStringList names = {"txtOtv", "txtKey", "txtSifr", "txtPocetZnakov", "txtZnaky"};
    const QStringList start = {"HELLO", "KEY", "ABAB", "2", "old  ;  "};
    const auto boxTexts = [&] {
        QStringList texts;
        for (const QString& name : names) {
            if (auto* multiLine = window->findChild<TextBox*>(name)) {
                texts << multiLine->text();
            } else {
                texts << window->findChild<QLineEdit*>(name)->text();
            }
        }
        return texts;
    };
    auto* target = window->findChild<QToolButton*>(button);
    QVERIFY(target != nullptr);

    for (std::size_t nth = 1;; ++nth) {
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (auto* multiLine = window->findChild<TextBox*>(names[i])) {
                multiLine->replaceText(start[i]);
            } else {
                window->findChild<QLineEdit*>(names[i])->setText(start[i]);
            }
        }
        soak::MessageCatcher catcher;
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
        QCOMPARE(catcher.texts, QStringList{soak::qstr(expected::outOfMemory)});
        QCOMPARE(catcher.waitCursors, QList<bool>{false});
        QVERIFY2(boxTexts() == start, qPrintable(where + ": " + boxTexts().join(" | ")));
    }
}

void FailedAllocation::editOfTheBox_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("added"); // to the old text, or the whole new one
    QTest::newRow("append") << "append" << QStringLiteral("\u2029more words ");
    QTest::newRow("replace") << "replace" << QStringLiteral("short");
    QTest::newRow("type") << "type" << QStringLiteral("x");
}

// Each allocation of an edit fails in turn: the box then holds its old text, broken into the
// same lines as before, or the new one with its own lines (a failure after the change, in
// Qt's painting or a signal, leaves the change made); never a mix.
void FailedAllocation::editOfTheBox() {
    QFETCH(QString, edit);
    QFETCH(QString, added);
    const QString start = QString(QStringLiteral("word ")).repeated(200);
    const QString after = edit == QLatin1String("replace") ? added : start + added;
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
    box->replaceText(start);
    const Starts startLines = lineStarts();
    for (std::size_t nth = 1;; ++nth) {
        box->replaceText(start);
        box->setCursorPosition(start.size());
        bool threw = false;
        failingAllocation::arm(nth);
        try {
            if (edit == QLatin1String("append")) {
                box->appendText(QStringLiteral("\nmore words "));
            } else if (edit == QLatin1String("replace")) {
                box->replaceText(QStringLiteral("short"));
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
