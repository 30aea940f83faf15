// The process-wide state of the security subsystem's parts, and how a new
// run forgets it (security_files.h resetSecurityState).
#pragma once

namespace security {

void resetSessionState();   // sessions, area names, PINs, groups, number cache
void resetAuditState();     // the two audit switches and the log's use
void resetTextState();      // fonts, logo, styling, database name
void resetUseCounts();      // the tables' use counters

}  // namespace security
