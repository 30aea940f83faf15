// The printed suggestion form: the suggestion in this thread's Suggest
// buffer on one portrait page, with the maker's posting address and fax,
// the comments and the sender, to post or fax to the maker.
//
// The maker's address (three lines), fax number and e-mail address are
// settings of Tarvel.ini, section [maker]: Address1, Address2, Address3,
// Fax, Email; blank unless set.
#pragma once

#include "reports/report_run.h"

#include <memory>

namespace reports {

// The pass printing the suggestion in the Suggest buffer as it stands now.
std::unique_ptr<ReportPass> makeSuggestionPass(platform::DayNumber printDate);

// Prints it with the progress window, then the preview; GLO_Response 1 when
// the page went to the preview, 2 otherwise. GLO_Request is kept.
void RepSuggest();

}  // namespace reports
