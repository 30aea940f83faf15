// The export window: the period to export, the ranges, sort sequence and
// kind of file of the export's saved options (report number 99), and the
// run that writes TCASH.DEL or EXPORT.TXT into the register directory.
#pragma once

namespace reports {

// Ends with GLO:Response 1 after a completed export, 2 otherwise.
void Export();

}  // namespace reports
