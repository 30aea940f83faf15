// The security store: its tables, where it lives, and its start-up.
//
// The users, user groups, access values, area and procedure names and the
// audit trail live in one keyed store, "DsGd2.Tps", in the security
// directory that every station shares. Its tables (the record layouts below
// are the store's current structure):
//
//   ds_Operators  "DsGd2.Tps\!ope"     users and user groups (OPE)
//   ds_Access     "DsGd2.Tps\!access"  access values (ACC)
//   ds_Names      "DsGd2.Tps\!sna"     security areas and procedure keys (NAM)
//   ds_AuditLog   "DsGd2.Tps\!log"     the audit trail (LOG), not encrypted
//   ds_Sequences  "DsGd2.Tps\!seq"     number counters (SEQ)
//   ds_Site       "DsGd2.Tps\!site"    the store's identity (SIT, one record):
//                                      random, written when the store is made
//                                      (site_memory.h)
//
// ds_Operators, OFFSET / SIZE / DESCRIPTION (243 bytes):
//     0   12  LOGIN      the login as typed (a user group: "UGP" and its number)
//    12   20  FIRSTNAME  first name; a user group's name
//    32   20  SURNAME    surname; a group: a blank and its name
//    52  128  PASSWORD   the password's Argon2id hash string; empty for a group
//                        (a group has no password and can never log in)
//   180    2  NUMBER     operator number, unique (OPE:NUMBERKEY), never reused
//   182    2  USERGROUP  -1: a user group; a user: its group when last saved
//   184    4  LASTPASSWORDCHANGEDATE  day number; 0: the password was never
//                        chosen by its user and must be changed at the next login
//   188    4  HOOK1      1: a super user, who cannot be deleted
//   192   20  HOOK2      reserved
// Keys: OPE:KEY (SURNAME, FIRSTNAME) and OPE:LOGINKEY (LOGIN), unique and
// case-insensitive, so "Admin" and "ADMIN" are one login; OPE:NUMBERKEY.
//
// ds_AuditLog records who (operator number and login), where (area and
// machine) and when; actions 4 refused, 5 used, 6 access changed, 7 login,
// 8 failed login, 9 password changed.
//
// Guarantees:
//  1. The tables are found in the security directory: the argument of
//     ds_SetPath, or with "HERE", "EXEDIR" or no path, Tarvel.ini [tarvel]
//     securitydir, else the data directory (Tarvel.ini [tarvel] datadir,
//     else $XDG_DATA_HOME/tarvel, else ~/.local/share/tarvel). The program
//     directory and the current directory are never used.
//  2. The security settings (Gardix.Ini) and the language file are read only
//     from the Windows directory; a language file name is a plain name.
//  3. ds_CreSec creates the tables only in a new store (none of them
//     exists), and never in a security directory this station has logged
//     in to before (site_memory.h) or whose site holds data (the first-user
//     gate, users.h): a store that lost some of its tables is left for the
//     open routine to report, never silently made empty. A new store gets
//     its identity at once. Opening a store removes the failure counters
//     that earlier versions named by the login typed.
//  4. The owner passwords are settings (Tarvel.ini [owners] Security and
//     LoggedIn) with this program's defaults; none is written to any file.
#pragma once

#include "platform/files/keyed_file.h"
#include "platform/values/record.h"

#include <string>
#include <string_view>

namespace security {

#define TARVEL_OPERATOR_FIELDS(F)                                                         \
    F(STRING, LOGIN, 12)                                                                  \
    F(STRING, FIRSTNAME, 20)                                                              \
    F(STRING, SURNAME, 20)                                                                \
    F(STRING, PASSWORD, 128)                                                              \
    F(SHORT, NUMBER)                                                                      \
    F(SHORT, USERGROUP)                                                                   \
    F(LONG, LASTPASSWORDCHANGEDATE)                                                       \
    F(LONG, HOOK1)                                                                        \
    F(STRING, HOOK2, 20)
TARVEL_RECORD(OperatorRecord, "OPE", TARVEL_OPERATOR_FIELDS)

#define TARVEL_ACCESS_FIELDS(F)                                                           \
    F(SHORT, APPLICATION)                                                                 \
    F(SHORT, OPERATOR)                                                                    \
    F(SHORT, HASHNUMBER)                                                                  \
    F(LONG, ACCESS)                                                                       \
    F(LONG, MOREACCESS)                                                                   \
    F(LONG, EVENMOREACCESS)
TARVEL_RECORD(AccessRecord, "ACC", TARVEL_ACCESS_FIELDS)

#define TARVEL_NAMES_FIELDS(F)                                                            \
    F(SHORT, APPNUMBER)                                                                   \
    F(STRING, NAME, 43)                                                                   \
    F(SHORT, HASHNUMBER)
TARVEL_RECORD(NamesRecord, "NAM", TARVEL_NAMES_FIELDS)

#define TARVEL_AUDIT_FIELDS(F)                                                            \
    F(STRING, OPERATORCODE, 12)                                                           \
    F(SHORT, APPLICATION)                                                                 \
    F(SHORT, WINDOWNUMBER)                                                                \
    F(SHORT, ACTION)                                                                      \
    F(LONG, DATE)                                                                         \
    F(LONG, TIME)                                                                         \
    F(STRING, MACHINENAME, 32)                                                            \
    F(STRING, DESCRIPTION, 40)                                                            \
    F(LONG, OPERATOR)
TARVEL_RECORD(AuditRecord, "LOG", TARVEL_AUDIT_FIELDS)

#define TARVEL_SEQUENCE_FIELDS(F)                                                         \
    F(STRING, NAME, 20)                                                                   \
    F(LONG, VALUE)
TARVEL_RECORD(SequenceRecord, "SEQ", TARVEL_SEQUENCE_FIELDS)

#define TARVEL_SITE_FIELDS(F) F(STRING, ID, 64)
TARVEL_RECORD(SiteRecord, "SIT", TARVEL_SITE_FIELDS)

// The process-wide tables (one shared record buffer each).
platform::KeyedFile& ds_Operators();
platform::KeyedFile& ds_Access();
platform::KeyedFile& ds_Names();
platform::KeyedFile& ds_AuditLog();
platform::KeyedFile& ds_Sequences();
platform::KeyedFile& ds_Site();

// The store's name inside the security directory.
inline constexpr std::string_view StoreName = "DsGd2.Tps";
// The INI file of the security settings and the default language file, both
// in the Windows directory.
inline constexpr std::string_view SettingsIni = "Gardix.Ini";
inline constexpr std::string_view DefaultLanguageFile = "Gardix.Irf";

// Sets the security directory, the table names, the language file and the
// language code once per run (later calls change nothing). Each omit flag
// non-zero leaves its argument out.
void ds_SetPath(std::string_view path, std::string_view languageFile, std::string_view languagePath,
                int omitPath, int omitLanguageFile, int omitLanguagePath);
// ds_SetPath with every argument omitted; nothing once the path is set.
void ds_EnsurePath();
// Creates the tables of a new store (guarantee 3).
void ds_CreSec();
// True when ds_CreSec created the store in this run: the first start of a
// new security directory, when the login adds the first Supervisor.
bool storeCreatedThisRun();
// True when ds_CreSec found none of the store's tables and made none, as
// the site is not new (this station used it, or the first-user gate found
// its data): the login refuses before touching the directory.
bool storeMissing();
// Sets both owner passwords while the first is still unset.
void ds_SetOwner(std::string_view owner1, std::string_view owner2);
const std::string& ownerPassword2();
// Rebuilds the keys of ds_Operators, ds_Names and ds_Access (only of a table
// that opened), reporting each failure.
void ds_BuildKeys(std::string_view environmentFile, int omitEnvironmentFile);

// The security directory with a trailing separator ("" before ds_SetPath).
const std::string& securityDirectory();
// The language file (full path) and its language code.
const std::string& languageFile();
const std::string& languageCode();
void setLanguageFile(std::string path);

// True when the program runs with the debug switch "/GarDbg".
bool debugSwitch();
// A debug stop (Abort ends the program) when the debug switch is on.
void debugStop(const std::string& text);

// The scrambler: the text in a 256-byte blank-padded buffer whose 32-bit
// little-endian words over the text's clipped length are XORed with key.
// Applying it twice gives the text back.
std::string scrambleText(std::string_view text, std::uint32_t key);

// Forgets every setting and session of this run and closes the tables, as a
// new run would start (tests and benchmarks).
void resetSecurityState();

}  // namespace security
