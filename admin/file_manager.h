// The file manager windows: a fixed list of data files with their record
// counts and disk names, tagged by marking rows (or Tag All), and one action
// at a time on the tagged files (the highlighted one when none is tagged)
// under a "Progress..." window with Cancel. What each action does is
// file_maintenance.h.
//
// FileManager lists the files that exist without a register, FileManager2
// a register's files; RunTimeFileManager, started before Main when the last
// run died opening a file, offers to repair that file first and adds Create.
// Each clears GLO_Request and GLO_Response and answers GLO_Response 2.
#pragma once

#include "admin/file_maintenance.h"

namespace admin {

void FileManager();
void FileManager2();
void RunTimeFileManager();

// Runs an action over the manager's rows under the progress window, a
// batch per timer tick; returns when the window closes.
void RunAction(FileMaintenance& manager, const std::string& action, std::size_t highlighted);

}  // namespace admin
