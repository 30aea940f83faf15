// A station remembers its site, as a shell remembers a host's key.
//
// Whatever the shared directory holds can be forged by whoever can write
// it, so the share alone never decides that a site is new. Every security
// store carries a random identity (ds_Site), written when the store is
// made; a store made by an earlier version gets one the first time a
// Supervisor logs in to it with this version. The first time this station
// logs in to a security directory, it records that directory and the
// store's identity in its own settings, never on the share:
//
//   Tarvel.ini (Windows directory)
//     [Sites]
//     <digest of the directory>=<identity> <directory>
//
// From then on, for that directory, this station:
//  1. never makes a new store (ds_CreSec);
//  2. never offers the first Supervisor or the first-access questions
//     (firstStart is false);
//  3. refuses a store whose identity is not the one recorded, or that has
//     none (the login refuses with the restore message).
// An administrator who moves the station to another site on purpose on the
// same directory removes that line; a directory the station never used
// needs nothing.
#pragma once

#include <string>
#include <string_view>

namespace security {

// The identity of the store in the security directory; empty when it has
// none or the store cannot be read.
std::string storeIdentity();
// Gives the store an identity when it has none (making its table when
// missing); true when it has one afterwards.
bool giveStoreIdentity();

// The identity this station recorded for the security directory; empty
// when it never logged in there.
std::string rememberedIdentity();

enum class SiteCheck {
    NeverUsed,   // this station recorded nothing for the directory
    Same,        // the store is the one it recorded
    Other,       // another store, or none: to be restored
    Unreadable,  // its identity cannot be read (damaged, or refused to us)
};
SiteCheck checkSite();

// After a successful login to app: the station records the directory and
// the store's identity unless it did before; a Supervisor of app first
// gives a store of an earlier version its identity.
void rememberSiteAfterLogin(long app);

}  // namespace security
