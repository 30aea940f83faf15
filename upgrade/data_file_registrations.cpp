// Start-up registration of the data files (see data_file_registrations.h).
#include "upgrade/data_file_registrations.h"

#include "model/file_table.h"
#include "upgrade/upgrade.h"

namespace upgrade {

void registerDataFiles(const std::function<platform::KeyedFile&(std::string_view label)>& fileOf)
{
    for (const model::FileEntry& e : model::fileTable()) {
        const platform::FileDeclaration declared = e.declaration();
        ds_UsingFile(fileOf(e.label), declared.structureVersion(), e.label, declared.prefix());
        // The file's name is not set yet at start-up (register files get
        // their directory when a register opens), so the new name is the
        // disk name without directory, which is what the upgrade looks up.
        if (!e.formerLabel.empty()) ds_AlternateFileName(e.diskName, e.formerLabel);
    }
}

}  // namespace upgrade
