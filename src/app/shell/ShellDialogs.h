#pragma once

#include <QDialog>
#include <QMessageBox>
#include <string>

namespace wendlo {

// "About Wendlo": the logo, the name, the version and what the program is, with room around them.
// Deleted when closed.
QMessageBox* makeAboutPanel();

// The bug report as text to copy, for when no mail program took the mail link: the message in a
// read-only field, "Copy" puts it on the clipboard. Deleted when closed.
QDialog* makeBugReportDialog(const std::string& report);

} // namespace wendlo
