// The key box of the real window: Ctrl with a letter, and what an input method commits.

#include "window_fixture.h"

#include "expected_messages.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

#include <memory>

class KeyBoxTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void ctrlWithALetter_data();
    void ctrlWithALetter();
    void inputMethodCommit_data();
    void inputMethodCommit();

private:
    support::WindowFixture m_window;
    QLineEdit* m_key = nullptr;
};

void KeyBoxTest::initTestCase() {
    support::WindowFixture::initTestCase();
}

// A fresh window with "AB" typed into the key box, the caret after it.
void KeyBoxTest::init() {
    m_window.open(support::WindowFixture::Wait::Exposed);
    if (QTest::currentTestFailed()) {
        return;
    }
    m_key = m_window->findChild<QLineEdit*>(QStringLiteral("txtKey"));
    QVERIFY(m_key != nullptr);
    QTest::mouseClick(m_key, Qt::LeftButton);
    QTRY_VERIFY(m_key->hasFocus());
    QTest::keyClicks(m_key, QStringLiteral("ab"));
    QCOMPARE(m_key->text(), QStringLiteral("AB"));
}

void KeyBoxTest::cleanup() {
    m_window.reset();
    m_key = nullptr;
}

void KeyBoxTest::ctrlWithALetter_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Ctrl+A, the first letter") << int(Qt::Key_A);
    QTest::newRow("Ctrl+Z, the last letter") << int(Qt::Key_Z);
}

// Ctrl with a letter is a control character, however the platform labels the key press (Qt
// Test attaches the letter itself): refused with a message, the key kept as it was. Neither a
// select-all nor an undo happens.
void KeyBoxTest::ctrlWithALetter() {
    QFETCH(int, key);
    support::MessageCatcher catcher;
    QTest::keyClick(m_key, static_cast<Qt::Key>(key), Qt::ControlModifier);
    QCOMPARE(catcher.texts, QStringList{support::qstr(expected::wrongKeyChar)});
    QCOMPARE(m_key->text(), QStringLiteral("AB"));
    QVERIFY(!m_key->hasSelectedText());
    QCOMPARE(m_key->cursorPosition(), 2);
}

void KeyBoxTest::inputMethodCommit_data() {
    QTest::addColumn<QString>("commit");
    QTest::addColumn<int>("replacementStart");
    QTest::addColumn<int>("replacementLength");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("refused");
    QTest::newRow("letter after the caret") << "c" << 0 << 0 << "ABC" << false;
    QTest::newRow("letter replacing the one before the caret") << "C" << -1 << 1 << "AC" << false;
    QTest::newRow("small letter replacing both before the caret") << "c" << -2 << 2 << "C" << false;
    QTest::newRow("refused character: the letter it would replace stays")
        << "1" << -1 << 1 << "AB" << true;
}

// A commit from an input method passes the same filter as a typed character, and replaces the
// text the input method asks it to replace.
void KeyBoxTest::inputMethodCommit() {
    QFETCH(QString, commit);
    QFETCH(int, replacementStart);
    QFETCH(int, replacementLength);
    QFETCH(QString, expected);
    QFETCH(bool, refused);
    support::MessageCatcher catcher;
    QInputMethodEvent event;
    event.setCommitString(commit, replacementStart, replacementLength);
    QApplication::sendEvent(m_key, &event);
    QCOMPARE(catcher.texts,
             refused ? QStringList{support::qstr(expected::wrongKeyChar)} : QStringList{});
    QCOMPARE(m_key->text(), expected);
}

QTEST_MAIN(KeyBoxTest)
#include "key_box_test.moc"
