// Passwords and the auto-login token.
//
// A password is stored only as an Argon2id hash string (libsodium's
// crypto_pwhash_str, interactive limits) of the upper-cased password: the
// program compares passwords without regard to case. Nothing here logs,
// shows or keeps a password in the clear.
//
// Guarantees:
//  1. verifyPassword is false for a user group, for a record without a hash
//     and for a wrong password; it never compares texts.
//  2. A user whose LASTPASSWORDCHANGEDATE is 0 has a password he did not
//     choose (a new user's first password is the login) and must change it
//     before his login completes (mustChangePassword).
//  3. setPassword writes the new hash and today's date in one checked write
//     inside a transaction; on any failure nothing changes and it says so.
//  4. An auto-login token is 32 random bytes, written as hex to a new file
//     readable only by its owner in a private directory; the token names
//     the operator and the area and is good once, for 60 seconds: checking
//     it deletes the file, whatever the outcome. The command line carries
//     only " AL=" and the file's name, never the token.
#pragma once

#include "security/security_files.h"

#include <optional>
#include <string>
#include <string_view>

namespace security {

// The hash string of a password (upper-cased first); "" when hashing failed.
std::string hashPassword(std::string_view password);
bool verifyPassword(const OperatorRecord& record, std::string_view typed);
bool mustChangePassword(const OperatorRecord& record);
// Stores a new password for the operator with that number: 0 stored, 1 no
// such user (or a group), 2 not stored.
int setPassword(long operatorNumber, std::string_view newPassword);
// The same write of a password already hashed (hashPassword), inside a
// transaction its caller holds over ds_Operators and commits with whatever
// else belongs to it.
int putPasswordHash(long operatorNumber, const std::string& hash);

// Verifies a typed password for a login that names no user against a hash
// of its own, so that the answer (always false) takes as long as a wrong
// password of a real user. prepareUnknownLoginCheck makes that hash; the
// security start-up calls it, so that even the first unknown login of a
// run costs no more than a wrong password.
void prepareUnknownLoginCheck();
bool verifyUnknownLogin(std::string_view typed);

// What a counter kept in the shared store for a typed login is named by:
// a slow digest (Argon2id, the password hashes' cost) of the login, upper
// case, so the store never holds the text, which may be a password typed
// in the login's place. 18 hexadecimal digits; the same on every station.
std::string loginDigest(std::string_view login);

// ds_Run: " AL=" followed by the token file's name, for the area's session;
// "" without a session or when the file cannot be made safely.
std::string ds_Run(long app);
struct AutoLogin {
    long app = 0;
    long op = 0;
};
// Checks and deletes the token file named after " AL=" in commandTail.
std::optional<AutoLogin> takeAutoLoginToken(std::string_view commandTail);
// Seconds a token stays good.
inline constexpr int AutoLoginSeconds = 60;

}  // namespace security
