// The operator number of a login in the security store, for tests that log
// users in without the login window: 0 when the store has no such login
// (or `app` has no session that may list the users).
#pragma once

#include "security/users.h"

#include <string>
#include <vector>

namespace testsupport {

inline long operatorNumber(long app, const std::string& login)
{
    std::vector<security::UserRowEx> rows;
    security::ds_UsersEx(app, rows);
    for (const auto& r : rows)
        if (r.login == login) return r.number;
    return 0;
}

}  // namespace testsupport
