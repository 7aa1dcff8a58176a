#pragma once

#include <QDialog>
#include <QMessageBox>
#include <string>

namespace wendlo {

// A message box sizes itself to its words and breaks a one-sentence text over several short lines:
// its labels are widened to hold each line of their text whole, up to `maximumWidth` (longer texts
// still wrap, at that width).
void keepLinesWhole(QMessageBox& box, int maximumWidth = 460);

// "About Wendlo": the logo, the name, the version and what the program is, with room around them.
// Deleted when closed.
QMessageBox* makeAboutPanel();

// The bug report as text to copy, for when no mail program took the mail link: the message in a
// read-only field, "Copy" puts it on the clipboard. Deleted when closed.
QDialog* makeBugReportDialog(const std::string& report);

} // namespace wendlo
