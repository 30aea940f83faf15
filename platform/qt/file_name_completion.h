// The completion of a file name typed into an entry, made to read no file.
//
// Qt's print dialog completes its output file from a QFileSystemModel whose
// icons and type names come from the MIME database, which sniffs the
// contents of every file it cannot name by its suffix: a directory typed
// there has each of its files opened and read, and a file whose read never
// returns (a named pipe nobody writes, /proc/kmsg) freezes the program for
// good, on the GUI thread for the name typed in full, or when the dialog
// goes and its model waits for the listing thread stuck in that read.
//
// readNoFileToComplete gives the entry's model icons and type names told by
// what the directory listing already says a name is (a drive, a folder, a
// file), so completing a name opens nothing. It also has the directory a
// typed path names listed as the path is typed, however fast, so the names
// there are offered once the listing is back, whichever listing arrives
// first. An entry that completes from another model, or from none, is left
// as it is.
//
// The dialog's browse button opens Qt's file dialog, which lists files the
// same way, and in a nested event loop that stops every other window while
// it is open. browseReadingNoFile makes the button open a file dialog of
// the same icons instead, shown without a loop of its own; the name chosen
// there is put into the entry, and `chosen` runs after it.
#pragma once

#include <QString>

#include <functional>

class QAbstractButton;
class QLineEdit;

namespace platform::qt {

void readNoFileToComplete(QLineEdit& entry);
void browseReadingNoFile(QAbstractButton& browse, QLineEdit& entry, const QString& caption,
                         std::function<void()> chosen);

}  // namespace platform::qt
