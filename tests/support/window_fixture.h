#pragma once

#include "sifrovanie.h"
#include "startup.h"
#include "window_driver.h"

#include <QApplication>
#include <QTest>

#include <memory>

namespace support {

// The window as the program opens it, for every test of the window; held as a pointer holds it.
class WindowFixture {
public:
    enum class Wait {
        Exposed, // on the screen
        Active,  // and active, made so by the platform and the program, never by the test
    };

    // Once per test program, before the first window: the application as the program sets it up
    // (Qt's texts in Slovak), and Qt Test's noise left out.
    static void initTestCase() {
        useSlovak(*qApp);
        quietenQtTestNoise();
    }

    // A fresh window, off the taskbar, centred and shown. A wait that times out fails the test;
    // a caller that goes on afterwards checks QTest::currentTestFailed().
    void open(Wait wait) {
        m_window = showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        if (wait == Wait::Active) {
            QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        }
    }

    void reset() { m_window.reset(); }
    Sifrovanie* get() const { return m_window.get(); }
    Sifrovanie* operator->() const { return m_window.get(); }
    Sifrovanie& operator*() const { return *m_window; }

private:
    std::unique_ptr<Sifrovanie> m_window;
};

} // namespace support
