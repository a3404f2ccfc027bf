// A move by drag and drop inside the box, with the real pointer of an X server: Qt's offscreen
// platform has no drag loop. xdotool presses inside the selection, drags it and lets go, in the
// box and in Qt's plain-text box alike; the text, the caret and what one Ctrl+Z brings back
// must be the same in both.

#include "text_box.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTextCursor>

#include <functional>
#include <vector>

class TextBoxDragX11Test : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void moveInsideTheBox_data();
    void moveInsideTheBox();

private:
    // Runs xdotool with the given commands and waits for it, handling events meanwhile: a
    // drag's loop runs inside this box's event handling.
    static void xdotool(const QStringList& commands);
    static QString point(const QPoint& global);
};

void TextBoxDragX11Test::initTestCase() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        QSKIP("needs an X server (run under xvfb-run)");
    }
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        QSKIP("needs xdotool");
    }
}

void TextBoxDragX11Test::xdotool(const QStringList& commands) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), commands);
    QVERIFY(process.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(process.state() == QProcess::NotRunning, 10000);
    QCOMPARE(process.exitCode(), 0);
}

QString TextBoxDragX11Test::point(const QPoint& global) {
    return QString::number(global.x()) + QLatin1Char(' ') + QString::number(global.y());
}

void TextBoxDragX11Test::moveInsideTheBox_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    // "one two three": "two" (4 to 7) is selected and dragged.
    QTest::newRow("forwards, to the end") << 5 << 13;
    QTest::newRow("backwards, to the start") << 5 << 0;
    QTest::newRow("onto itself: nothing moves") << 5 << 6;
}

void TextBoxDragX11Test::moveInsideTheBox() {
    QFETCH(int, from);
    QFETCH(int, to);
    const QString text = QStringLiteral("one two three");
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* box = new TextBox(&window);
    auto* qt = new QPlainTextEdit(&window);
    qt->setFont(box->font());
    qt->setFrameShape(QFrame::NoFrame);
    qt->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    qt->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->addWidget(box);
    layout->addWidget(qt);
    window.setGeometry(100, 100, 600, 120);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    struct Side {
        QWidget* widget;
        QWidget* viewport;
        std::function<QRect(qsizetype)> caretRect;
        std::function<QString()> text;
        std::function<qsizetype()> cursor;
        std::function<qsizetype()> anchor;
    };
    const Side sides[] = {
        {box, box->viewport(), [box](qsizetype at) { return box->characterRect(at); },
         [box] { return box->toPlainText(); }, [box] { return box->cursorPosition(); },
         [box] { return box->anchorPosition(); }},
        {qt, qt->viewport(),
         [qt](qsizetype at) {
             QTextCursor cursor(qt->document());
             cursor.setPosition(static_cast<int>(at));
             return qt->cursorRect(cursor);
         },
         [qt] { return qt->toPlainText(); },
         [qt] { return qsizetype{qt->textCursor().position()}; },
         [qt] { return qsizetype{qt->textCursor().anchor()}; }},
    };
    struct Result {
        QString moved;
        qsizetype cursor;
        qsizetype anchor;
        QString undone;
    };
    std::vector<Result> results;
    for (const Side& side : sides) {
        // The text pasted as a user would, "two" selected by a double click.
        QApplication::clipboard()->setText(text);
        const QPoint inside = side.viewport->mapToGlobal(QPoint(5, 5));
        xdotool({QStringLiteral("mousemove"), QString::number(inside.x()),
                 QString::number(inside.y()), QStringLiteral("click"), QStringLiteral("1"),
                 QStringLiteral("key"), QStringLiteral("ctrl+v")});
        QTRY_COMPARE(side.text(), text);
        const QRect word = side.caretRect(from);
        const QPoint onWord = side.viewport->mapToGlobal(word.center());
        xdotool({QStringLiteral("mousemove"), QString::number(onWord.x()),
                 QString::number(onWord.y()), QStringLiteral("click"), QStringLiteral("--repeat"),
                 QStringLiteral("2"), QStringLiteral("1")});
        QTRY_COMPARE(side.cursor() - side.anchor(), 3);
        QTest::qWait(QApplication::doubleClickInterval() + 100); // no third click
        // Pressed inside the selection, dragged in steps to the target and let go there.
        const QRect target = side.caretRect(to);
        const QPoint drop = side.viewport->mapToGlobal(
            QPoint(target.left() + (to == text.size() ? 3 : 1), target.center().y()));
        QStringList drag{QStringLiteral("mousemove"), QString::number(onWord.x()),
                         QString::number(onWord.y()), QStringLiteral("mousedown"),
                         QStringLiteral("1")};
        for (int step = 1; step <= 5; ++step) {
            const QPoint via = onWord + (drop - onWord) * step / 5 + QPoint(0, step == 5 ? 0 : 8);
            drag << QStringLiteral("sleep") << QStringLiteral("0.1") << QStringLiteral("mousemove")
                 << QString::number(via.x()) << QString::number(via.y());
        }
        drag << QStringLiteral("sleep") << QStringLiteral("0.2") << QStringLiteral("mouseup")
             << QStringLiteral("1");
        xdotool(drag);
        QTest::qWait(300);
        Result result{side.text(), side.cursor(), side.anchor(), QString()};
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+z")});
        QTest::qWait(200);
        result.undone = side.text();
        results.push_back(result);
    }
    QCOMPARE(results[0].moved, results[1].moved);
    QCOMPARE(results[0].cursor, results[1].cursor);
    QCOMPARE(results[0].anchor, results[1].anchor);
    QCOMPARE(results[0].undone, results[1].undone);
    if (results[1].moved != text) {
        QCOMPARE(results[0].undone, text); // one Ctrl+Z takes the move back whole
    }
}

QTEST_MAIN(TextBoxDragX11Test)
#include "text_box_drag_x11_test.moc"
