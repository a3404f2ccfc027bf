#pragma once

// A key that is held acts once: its repeats reach the window where it was pressed marked as
// repeats (a text box types on, a button ignores them), and no other window at all, so an Enter
// held on a "Chyba" message does nothing in the window once the message closes. On X11 a held
// key repeats as a release and a press of the same time, which Qt takes for a fresh stroke when
// the press is not yet read as the release is handled: on a loaded machine a held Enter would
// click a button many times, a held Space would click it at every repeat.
// Installed once for the whole application; call it before the first window takes keys.
void actOncePerHeldKey();
