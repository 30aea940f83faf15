// Owner passwords: a table of defaults, overridden from Tarvel.ini [owners].
#include "model/owner_passwords.h"

#include "platform/system/ini.h"
#include "platform/values/text.h"

#include <array>

namespace model {

namespace {

struct OwnerDefault {
    std::string_view label;
    std::string_view password;
};

// The files that carry an owner, with the password every installation has
// used so far (existing files stay readable without any setting).
constexpr std::array ownerDefaults{
    OwnerDefault{"AssetMaster", "QUILMA"},
    OwnerDefault{"Password", "KOBRINEX"},
    OwnerDefault{"Version", "KOBRINEX"},
    OwnerDefault{"Upg2", "HstUpg"},  // the structure history (its old table too)
};

}  // namespace

std::string ownerPassword(std::string_view label)
{
    for (const OwnerDefault& d : ownerDefaults) {
        if (platform::compareTextNoCase(d.label, label) != 0) continue;
        std::string value = platform::GETINI(OwnerIniSection, d.label, d.password, OwnerIniFile);
        return value.empty() ? std::string(d.password) : value;
    }
    return {};
}

std::string ownerPasswordProblem()
{
    for (const OwnerDefault& d : ownerDefaults)
        if (ownerPassword(d.label).size() > MaxOwnerPasswordBytes)
            return "The owner password of " + std::string(d.label) + " in " + std::string(OwnerIniFile) + " [" +
                   std::string(OwnerIniSection) + "] is longer than " + std::to_string(MaxOwnerPasswordBytes) +
                   " characters. Shorten it, then start the program again.";
    return {};
}

}  // namespace model
