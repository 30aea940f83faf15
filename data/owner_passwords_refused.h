// A file of the site that this station's owner passwords do not open.
//
// Every encrypted file is made under an owner password of the station that
// made it (Tarvel.ini [owners]: the register files' keys, model/
// owner_passwords.h, and the security store's Security and LoggedIn; in a
// host of the security library, what the host passed to ds_SetOwner), so
// every station of a site needs the same ones. A file whose every page
// fails under this station's password, while no other file that the same
// password protects opens under it either (KeyedFile::ownerRefused), was
// made under another one, or is damaged where its key comes from: the box
// gives both causes and both ways out, and nothing converts, repairs or
// remakes it. The program ends after the box without writing anything.
// (When another file of the same password opens, the password is likely
// the site's: the file gets the open routine's damage handling, never this
// box, and its error text still names both causes; a site whose files lie
// under two owner passwords, those made before its [owners] was set, meets
// it there. same_owner_register_files.h.)
//
// The decision is taken once, at the open of every file (platform
// setOwnerRefusal): whichever file a station meets first in its work, the
// structure history, the security store or a register's file, this box is
// the first and only thing it shows. The passes that mend files (the key
// rebuild, the file managers) report such a file themselves and go on
// (platform OwnerRefusalsReported).
#pragma once

#include <string>

namespace data {

// The message: which file (its full path on disk), the two causes and what
// to do for each. In a host of the security library (ProgramEnd::EndsTheCall)
// the owner passwords come from the host's ds_SetOwner, and the text does
// not say that anything ends.
std::string ownerPasswordsRefusedText(const std::string& pathOnDisk);

// Shows the message (title "Owner Passwords"), then ends the program. The
// crash marker is cleared first: the next start must not offer to repair
// a file that may only be another site's.
[[noreturn]] void RefuseOwnerPasswords(const std::string& pathOnDisk);

// The error text of every open of a file whose every page fails under this
// station's owner passwords, whichever code it gets (platform
// everyPageFailsText: 47 when nothing else tells, 36 when another file of
// the same owner password opens): the two causes and the way out of each,
// naming where this program's owner passwords are set.
std::string everyPageFailsHereText();

// Makes RefuseOwnerPasswords the answer of every open that the owner
// passwords refuse and everyPageFailsHereText the text of every file whose
// pages all fail, and names the site's other copies of a register file and
// of the structure history as the files that tell their damage from other
// owner passwords (called by the program's start and the library's load).
void refuseOwnerPasswordsAtEveryOpen();

}  // namespace data
