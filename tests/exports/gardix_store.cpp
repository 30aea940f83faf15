// The fixture step of the library's C host test (gardix_host.c): makes a
// security store with its first Supervisor, and reads back what the host
// left in it. Runs with the host's own settings directory.
//
//   exports_gardix_store make DIRECTORY AREA LOGIN PASSWORD
//       a new store with the Supervisor LOGIN ("Bea Boss") of AREA, whose
//       password he has chosen (no change is due at his login)
//   exports_gardix_store failures DIRECTORY LOGIN
//       prints the failed attempts counted for LOGIN
//   exports_gardix_store set-level DIRECTORY AREA ACTOR LOGIN LEVEL
//       another station: the Supervisor ACTOR, logged in there, sets LOGIN's
//       level in AREA (ds_ChangeUser, names kept, no group); prints its result
//   exports_gardix_store image DIRECTORY
//       prints a digest of every record of the users, access values, names
//       and counters, in table order: equal digests, equal tables
//   exports_gardix_store running DIRECTORY
//       prints the users running a program on the store, one a line (this
//       process is not among them), then "end"
//   exports_gardix_store structures DIRECTORY
//       writes the declarations of the upgrade's test files as stored
//       structures: items0.str (a code and a name), items1.str (a
//       quantity added) and multi.str (a file of the "Tps" driver)
//   exports_gardix_store items FILE...
//       makes each FILE under the first declaration, holding the items
//       A1, B2 and C3
//   exports_gardix_store read-items FILE
//       prints each item of FILE read under the second declaration, one a
//       line ("code|name|quantity"), or the open's error and fails
#include "security/logged_in.h"
#include "security/login_windows.h"
#include "security/passwords.h"
#include "security/security_open.h"
#include "security/security_files.h"
#include "security/sessions.h"
#include "security/users.h"

#include "platform/files/keyed_file.h"
#include "platform/files/stored_structure.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"

#include "tests/data/data_test_files.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

long numberOf(long app, const std::string& login)
{
    std::vector<security::UserRowEx> rows;
    security::ds_UsersEx(app, rows);
    for (const auto& r : rows)
        if (r.login == login) return r.number;
    return 0;
}

int make(const char* directory, const char* area, const char* login, const char* password)
{
    security::ds_SetPath(directory, "", "", 0, 1, 1);
    security::ds_CreSec();
    if (security::ds_InsertFirstUser(area, "Bea", "Boss", login, 0) != 0) {
        std::fprintf(stderr, "the first Supervisor was not added\n");
        return 1;
    }
    const long number = numberOf(security::ds_AppNumberFromName(area), login);
    if (number == 0 || security::setPassword(number, password) != 0) {
        std::fprintf(stderr, "the Supervisor's password was not stored\n");
        return 1;
    }
    return 0;
}

int setLevel(const char* directory, const char* area, const char* actor, const char* login, long level)
{
    security::ds_SetPath(directory, "", "", 0, 1, 1);
    const long app = security::ds_AppNumberFromName(area);
    if (!security::completeLogin(app, numberOf(app, actor), 0)) {
        std::fprintf(stderr, "%s may not log in\n", actor);
        return 1;
    }
    std::vector<security::UserRowEx> rows;
    security::ds_UsersEx(app, rows);
    for (const auto& r : rows)
        if (r.login == login) {
            std::printf("%d\n", security::ds_ChangeUser(r.firstName, r.surname, login, app, 0, level, 0));
            return 0;
        }
    std::fprintf(stderr, "no user %s\n", login);
    return 1;
}

// FNV-1a over the records, each table ended by a mark.
int image(const char* directory)
{
    security::ds_SetPath(directory, "", "", 0, 1, 1);
    std::uint64_t digest = 14695981039346656037ull;
    auto add = [&](const std::string& bytes) {
        for (const unsigned char c : bytes) digest = (digest ^ c) * 1099511628211ull;
    };
    for (platform::KeyedFile* table : {&security::ds_Operators(), &security::ds_Access(), &security::ds_Names(),
                                       &security::ds_Sequences()}) {
        security::SecurityUse use(*table);
        table->SET();
        for (table->NEXT(); platform::ERRORCODE() == 0; table->NEXT()) add(table->record() + "\n");
        if (platform::ERRORCODE() != platform::err::RecordNotAvailable) {
            std::fprintf(stderr, "%s could not be read\n", table->NAME().c_str());
            return 1;
        }
        add("--\n");
    }
    std::printf("%016llx\n", static_cast<unsigned long long>(digest));
    return 0;
}

int running(const char* directory)
{
    security::ds_SetPath(directory, "", "", 0, 1, 1);
    for (const std::string& name : security::otherRunningUsers()) std::printf("%s\n", name.c_str());
    std::printf("end\n");
    return 0;
}

// --- the upgrade's test files ---

using testsupport::row;

platform::FileDeclaration multiTable()
{
    platform::FileDeclaration d("Multi", "MUL");
    d.driver("Tps").create();
    d.fields({row("MUL:ID", platform::FieldType::Long, 4, 0)});
    d.key("MUL:IDKEY", {"MUL:ID"});
    return d;
}

int structures(const std::string& directory)
{
    const std::pair<const char*, platform::FileDeclaration> written[] = {
        {"items0.str", shelltest::itemDeclaration(false)},
        {"items1.str", shelltest::itemDeclaration(true)},
        {"multi.str", multiTable()}};
    for (const auto& [name, declaration] : written) {
        std::string bytes, problem;
        if (!platform::writeStoredStructure(declaration, bytes, &problem)) {
            std::fprintf(stderr, "%s: %s\n", name, problem.c_str());
            return 1;
        }
        std::ofstream(directory + "/" + name, std::ios::binary) << bytes;
    }
    return 0;
}

int makeItems(int count, char** names)
{
    for (int i = 0; i < count; ++i) shelltest::makeItems(names[i], {"A1", "B2", "C3"});
    return 0;
}

int readItems(const char* name)
{
    platform::KeyedFile f(shelltest::itemDeclaration(true), name);
    f.OPEN(platform::AccessMode::ReadOnly | platform::AccessMode::DenyNone);
    if (platform::ERRORCODE() != 0) {
        std::printf("error %d\n", platform::ERRORCODE());
        return 1;
    }
    f.SET(f.KEY("ITM:BY_CODE"));
    for (f.NEXT(); platform::ERRORCODE() == 0; f.NEXT()) {
        std::int32_t quantity = 0;
        std::memcpy(&quantity, f.record().data() + 30, 4);
        std::printf("%s|%s|%d\n", shelltest::getText(f.record(), 0, 10).c_str(),
                    shelltest::getText(f.record(), 10, 20).c_str(), quantity);
    }
    f.CLOSE();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "make" && argc == 6) return make(argv[2], argv[3], argv[4], argv[5]);
    if (mode == "failures" && argc == 4) {
        security::ds_SetPath(argv[2], "", "", 0, 1, 1);
        std::printf("%ld\n", security::failedAttempts(argv[3]));
        return 0;
    }
    if (mode == "set-level" && argc == 7) return setLevel(argv[2], argv[3], argv[4], argv[5], std::atol(argv[6]));
    if (mode == "image" && argc == 3) return image(argv[2]);
    if (mode == "running" && argc == 3) return running(argv[2]);
    if (mode == "structures" && argc == 3) return structures(argv[2]);
    if (mode == "items" && argc >= 3) return makeItems(argc - 2, argv + 2);
    if (mode == "read-items" && argc == 3) return readItems(argv[2]);
    std::fprintf(stderr,
                 "usage: %s make DIRECTORY AREA LOGIN PASSWORD | failures DIRECTORY LOGIN | "
                 "set-level DIRECTORY AREA ACTOR LOGIN LEVEL | image DIRECTORY | running DIRECTORY | "
                 "structures DIRECTORY | items FILE... | read-items FILE\n",
                 argv[0]);
    return 2;
}
