#!/usr/bin/python3
"""The real program as a screen reader on Linux meets it, over AT-SPI.

Starts the program, finds its "Otvorený text" box, types "Ahoj" into it with real key presses
and asks the box's text at, before and after several offsets for every boundary, the end of
the text included; its attribute runs, walked by their ends; the offset at a point outside it.
Then, with 2,000,000 characters in the box, the extents of the whole text, which Qt's bridge
gathers character by character: those of the lines in view, at once. Every call has a
time limit, so a program that stops answering fails the check instead of blocking it; the
program is ended whatever happens.

Usage (on an accessibility bus, see tests/support/on-accessibility-bus.sh): atspi_check.py PROGRAM
"""

import os
import signal
import subprocess
import sys
import time

import pyatspi

CALL_LIMIT_MS = 5000  # one AT-SPI call
WHOLE_LIMIT_S = 120  # the whole check


def fail(message):
    print("FAIL: " + message, flush=True)
    sys.exit(1)


def wait_for(what, condition, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = condition()
        if found:
            return found
        time.sleep(0.1)
    fail("no " + what + " within %d s" % seconds)


def find_application(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        application = desktop.getChildAtIndex(index)
        if application is not None and application.name == name:
            return application
    return None


def find_box(application):
    # By its accessible name; failing that, the first multi-line text, which is the plaintext.
    named = pyatspi.findDescendant(
        application,
        lambda node: node.name == "Otvorený text" and node.getRole() == pyatspi.ROLE_TEXT,
        breadth_first=True,
    )
    if named is not None:
        return named
    return pyatspi.findDescendant(
        application,
        lambda node: node.getRole() == pyatspi.ROLE_TEXT
        and node.getState().contains(pyatspi.STATE_MULTI_LINE),
        breadth_first=True,
    )


BOUNDARIES = {
    "CHAR": pyatspi.TEXT_BOUNDARY_CHAR,
    "WORD_START": pyatspi.TEXT_BOUNDARY_WORD_START,
    "WORD_END": pyatspi.TEXT_BOUNDARY_WORD_END,
    "SENTENCE_START": pyatspi.TEXT_BOUNDARY_SENTENCE_START,
    "SENTENCE_END": pyatspi.TEXT_BOUNDARY_SENTENCE_END,
    "LINE_START": pyatspi.TEXT_BOUNDARY_LINE_START,
    "LINE_END": pyatspi.TEXT_BOUNDARY_LINE_END,
}

# (boundary, where, offset): (text, start, end) the box must answer for "Ahoj".
EXPECTED = {
    ("CHAR", "at", 0): ("A", 0, 1),
    ("CHAR", "at", 4): ("", 4, 4),
    ("CHAR", "before", 4): ("j", 3, 4),
    ("CHAR", "after", 3): ("", 4, 4),
    ("WORD_START", "at", 4): ("Ahoj", 0, 4),
    ("WORD_END", "at", 4): ("Ahoj", 0, 4),
    ("WORD_START", "before", 4): ("", 0, 0),
    ("WORD_START", "after", 0): ("", 4, 4),
    ("SENTENCE_START", "at", 4): ("Ahoj", 0, 4),
    ("SENTENCE_END", "at", 2): ("Ahoj", 0, 4),
    ("LINE_START", "at", 4): ("Ahoj", 0, 4),
    ("LINE_END", "before", 4): ("", 0, 0),
    ("LINE_END", "after", 0): ("", 4, 4),
}


def main():
    program = sys.argv[1]
    environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    started = subprocess.Popen([program], env=environment)
    try:
        signal.alarm(WHOLE_LIMIT_S)
        pyatspi.setTimeout(CALL_LIMIT_MS, -1)
        name = os.path.basename(program)
        application = wait_for("application " + name + " on the bus", lambda: find_application(name))
        box = wait_for("box Otvorený text", lambda: find_box(application))
        text = box.queryText()

        # Real key presses, into the focus: the window, which no window manager activates
        # here, then the box within it.
        window = subprocess.run(
            ["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(started.pid)],
            check=True, capture_output=True, text=True, timeout=20).stdout.split()[0]
        subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True, timeout=20)
        box.queryComponent().grabFocus()
        wait_for("focus in the box", lambda: box.getState().contains(pyatspi.STATE_FOCUSED), 10)
        subprocess.run(["xdotool", "type", "--delay", "50", "Ahoj"], check=True)
        wait_for("typed text", lambda: text.getText(0, -1) == "Ahoj", 10)
        if text.caretOffset != 4:
            fail("caret at %d after typing, not at 4" % text.caretOffset)

        asked = 0
        for boundary_name, boundary in BOUNDARIES.items():
            for offset in (0, 2, 3, 4):
                for where, call in (
                    ("at", text.getTextAtOffset),
                    ("before", text.getTextBeforeOffset),
                    ("after", text.getTextAfterOffset),
                ):
                    query = "%s %s offset %d" % (where, boundary_name, offset)
                    try:
                        answer = call(offset, boundary)
                    except Exception as error:  # a time-out or a dead program
                        fail(query + ": no answer: " + str(error))
                    answer = (answer[0], answer[1], answer[2])
                    asked += 1
                    got, start, end = answer
                    if not (0 <= start <= end <= 4) or got != "Ahoj"[start:end]:
                        fail("%s: %r is not a range of the text" % (query, answer))
                    expected = EXPECTED.get((boundary_name, where, offset))
                    if expected is not None and answer != expected:
                        fail("%s: %r, expected %r" % (query, answer, expected))
        print("%d queries answered, %d checked against their expected answers" % (asked, len(EXPECTED)))

        # Attribute runs: the font over the paragraph, so that a walk by the runs' ends goes on.
        offset = 0
        runs = 0
        while offset < 4:
            attributes, start, end = text.getAttributeRun(offset, False)
            if not (start <= offset < end) or not attributes:
                fail("attribute run at %d: %r" % (offset, (attributes, start, end)))
            offset = end
            runs += 1
        print("attribute runs to the end: %d" % runs)
        extents = box.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        outside = text.getOffsetAtPoint(extents.x + extents.width + 20, extents.y + 5,
                                        pyatspi.DESKTOP_COORDS)
        if outside != -1:
            fail("offset at a point right of the box: %d, expected -1" % outside)

        # A long text: the extents of all of it answer at once, those of what is in view only.
        long_text = ("Ahoj svet. " * 200000)[:2000000]
        box.queryEditableText().setTextContents(long_text)
        wait_for("the long text", lambda: text.characterCount == len(long_text), 20)
        text.setCaretOffset(3)
        started_at = time.monotonic()
        try:
            x, y, width, height = text.getRangeExtents(0, -1, pyatspi.DESKTOP_COORDS)
        except Exception as error:
            fail("range extents of 2,000,000 characters: no answer: " + str(error))
        took = time.monotonic() - started_at
        print("range extents of 2,000,000 characters in %.3f s: %r" % (took, (x, y, width, height)))
        if width <= 0 or height <= 0 or y < extents.y or y + height > extents.y + extents.height + 1:
            fail("range extents %r are not those of the lines in the box %r"
                 % ((x, y, width, height), (extents.x, extents.y, extents.width, extents.height)))
        # (Qt 6.4's bridge does not pass ScrollSubstringTo on: UI Automation reaches it.)
    finally:
        signal.alarm(0)
        started.terminate()
        try:
            started.wait(10)
        except subprocess.TimeoutExpired:
            started.kill()
            started.wait()


if __name__ == "__main__":
    main()
