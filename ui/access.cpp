#include "ui/access.h"

namespace ui {

namespace {
AccessCheck& installed()
{
    static AccessCheck check;
    return check;
}
}  // namespace

long allowed(const std::string& procedureKey, long flags)
{
    const AccessCheck& check = installed();
    return check ? check(procedureKey, flags) : AllRights;
}

void setAccessCheck(AccessCheck check) { installed() = std::move(check); }

}  // namespace ui
