// Owner passwords of the encrypted data files, as settings.
//
// A file declared OWNER with ENCRYPT is encrypted under a key derived from
// its owner password. The passwords are not constants of the program: each
// is read from Tarvel.ini in the Windows directory, section [owners], key =
// the file's label (AssetMaster=..., Password=..., Version=...), and falls
// back to the long-standing default when the key is missing or empty. An
// empty value never switches encryption off: it reads as the default. The
// structure history's tables (Upg2 and the older OUPG) share the key Upg2.
//
// Nothing here logs or shows a password.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace model {

// The INI file and section that hold the owner passwords.
inline constexpr std::string_view OwnerIniFile = "Tarvel.ini";
inline constexpr std::string_view OwnerIniSection = "owners";

// The longest owner password a file declaration can carry.
inline constexpr std::size_t MaxOwnerPasswordBytes = 255;

// The owner password of the file with this label (case ignored); empty for a
// file that has no owner.
std::string ownerPassword(std::string_view label);

// A message for the first owner password setting the program cannot use (one
// longer than MaxOwnerPasswordBytes), naming the setting but never showing
// the password; empty when every setting is usable. Checked at start-up.
std::string ownerPasswordProblem();

}  // namespace model
