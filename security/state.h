// The process-wide state of the security subsystem's parts, and how a new
// run forgets it (security_files.h resetSecurityState).
#pragma once

namespace security {

void resetSessionState();   // sessions, area names, PINs, groups, number cache
void resetAuditState();     // the two audit switches and the log's use
void resetTextState();      // fonts, logo, styling, database name
void resetUseCounts();
void resetLoggedInState();  // this copy's running-user entry
void resetLoginState();     // the first-user gate and the simple-password rule      // the tables' use counters

}  // namespace security
