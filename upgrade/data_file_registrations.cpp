// Start-up registration of the data files (see data_file_registrations.h).
#include "upgrade/data_file_registrations.h"

#include "upgrade/upgrade.h"

namespace upgrade {

void registerDataFiles(const std::function<platform::KeyedFile&(std::string_view label)>& fileOf)
{
    for (const DataFileRegistration& r : kDataFileRegistrations) {
        ds_UsingFile(fileOf(r.label), r.version, r.label, r.prefix);
        // The file's name is not set yet at start-up (register files get
        // their directory when a register opens), so the new name is the
        // disk name without directory, which is what the upgrade looks up.
        if (r.label == "TaxOverides") ds_AlternateFileName(kTaxOverridesFileName, kTaxOverridesEarlierLabel);
    }
}

}  // namespace upgrade
