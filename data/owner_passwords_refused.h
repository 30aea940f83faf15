// A file of the site that this station's owner passwords do not open.
//
// Every encrypted file is made under an owner password of the station that
// made it (Tarvel.ini [owners]: the register files' keys, model/
// owner_passwords.h, and the security store's Security and LoggedIn; in a
// host of the security library, what the host passed to ds_SetOwner), so
// every station of a site needs the same ones. A file whose every page
// fails under this station's password (KeyedFile::ownerRefused) was made
// under another one, or was overwritten whole: it is told as that, never
// as damage or an old structure, and nothing converts, repairs or remakes
// it. The program ends after the message without writing anything.
//
// The decision is taken once, at the open of every file (platform
// setOwnerRefusal): whichever file a station meets first, the structure
// history, the security store or a register's file, this box is the first
// and only thing it shows.
#pragma once

#include <string>

namespace data {

// The message: which file, where the owner passwords come from and what to
// do. In a host of the security library (ProgramEnd::EndsTheCall) they come
// from the host's ds_SetOwner, and the text does not say that anything ends.
std::string ownerPasswordsRefusedText(const std::string& fileName);

// Shows the message (title "Owner Passwords"), then ends the program. The
// crash marker is cleared first: the file is not damaged, and the next
// start must not offer to repair it.
[[noreturn]] void RefuseOwnerPasswords(const std::string& fileName);

// Makes RefuseOwnerPasswords the answer of every open that the owner
// passwords refuse (called by the program's start and the library's load).
void refuseOwnerPasswordsAtEveryOpen();

}  // namespace data
