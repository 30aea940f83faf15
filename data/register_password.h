// The register password: kept only as a salted slow hash (Argon2id) of the
// upper-cased password, so the compare ignores case and trailing blanks and
// no station ever stores it in the clear.
//
// The Password file (model/register_settings.h) holds one record. A record
// from before the hash (its hash blank, its clear password set) is hashed
// on the first reading with the file open for writing: the clear password
// is hashed and blanked in one transaction (a reading with the file open
// only for reading compares against the hash without storing it).
//
// Each routine works on the calling thread's Password buffer; the caller
// has counted the file open.
#pragma once

#include <string>
#include <string_view>

namespace data {

// The stored form of a password: a hash string of the upper-cased password
// without trailing blanks, salted afresh on every call.
std::string hashRegisterPassword(std::string_view typed);

// Reads the file's first record into the buffer (a cleared buffer when
// there is none); a record not yet hashed is hashed and written back.
// False on a read error other than an empty file (the error stays set).
bool ReadRegisterPassword();

// True when `typed` is the password of the record in the buffer, without
// regard to case or trailing blanks.
bool registerPasswordMatches(std::string_view typed);

// Stores a new password (hashed, the clear field blank) in one transaction,
// adding the record when the file has none. Returns 0 when stored, else
// the error; the stored password is then unchanged.
int StoreRegisterPassword(std::string_view typed);

}  // namespace data
