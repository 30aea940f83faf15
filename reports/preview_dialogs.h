// The report preview's two small dialogs: jumping to a page and changing
// the grid of pages shown. Both run on the caller's thread, modal to its
// window.
#pragma once

namespace reports {

// "Jump to a Report Page": the page chosen (1 to total) on OK; current on
// Cancel or when the window is closed.
int JumpToPage(int current, int total);

// "Change the Report Display": edits the grid's pages across and down in
// place (each kept within 1 to 10).
void ChangeDisplay(int& across, int& down);

}  // namespace reports
