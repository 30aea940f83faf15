// A file of the site that this station's owner passwords do not open.
//
// Every encrypted file is made under an owner password of the station that
// made it (Tarvel.ini [owners]: the register files' keys, model/
// owner_passwords.h, and the security store's Security and LoggedIn), so
// every station of a site needs the same ones. A file whose every page
// fails under this station's password (KeyedFile::ownerRefused) was made
// under another one, or was overwritten whole: it is told as that, never
// as damage or an old structure, and nothing converts, repairs or remakes
// it. The program ends after the message without writing anything.
#pragma once

#include <string>

namespace data {

// The message: which file, what it means and what to do.
std::string ownerPasswordsRefusedText(const std::string& fileName);

// Shows the message (title "Owner Passwords"), then ends the program.
[[noreturn]] void RefuseOwnerPasswords(const std::string& fileName);

}  // namespace data
