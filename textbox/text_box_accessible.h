#pragma once

// Screen readers reach a TextBox through Qt's accessibility interfaces, made by a factory that
// the first box installs.
void installTextBoxAccessibility();
