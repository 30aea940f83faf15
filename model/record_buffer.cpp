// Views of and copies to and from file buffers, checked against the layout.
#include "model/record_buffer.h"

#include "platform/values/text.h"

#include <stdexcept>
#include <string>

namespace model {

// Compares three things: byte length, memo count and prefix, with case ignored. Field offsets are
// not compared. A mismatch throws invalid_argument; for example, a CFGRecord (61 bytes) checked
// against Version (33 bytes) throws "record CFG (61 bytes) is not the record of file Version".
void requireRecordOf(const platform::KeyedFile& file, const platform::RecordLayout& layout)
{
    const platform::FileDeclaration& d = file.declaration();
    if (layout.size() != d.recordLength() || layout.memos().size() != d.memos().size() ||
        platform::compareTextNoCase(layout.prefix(), d.prefix()) != 0)
        throw std::invalid_argument("record " + layout.prefix() + " (" + std::to_string(layout.size()) +
                                    " bytes) is not the record of file " + d.label());
}

// The check runs first, so a mismatched record throws before it is changed. The buffer's image is
// copied in, then each memo by index.
void loadRecord(platform::KeyedFile& file, platform::Record& record)
{
    requireRecordOf(file, record.layout());
    const platform::FileBuffer& b = file.buffer();
    record.loadImage(b.record);
    for (std::size_t i = 0; i < b.memos.size(); ++i)
        record.memoText(static_cast<std::uint32_t>(i)) = b.memos[i];
}

// After the check, the whole buffer image and memo list of the file's current buffer are replaced
// by the record's own.
void storeRecord(const platform::Record& record, platform::KeyedFile& file)
{
    requireRecordOf(file, record.layout());
    platform::FileBuffer& b = file.buffer();
    b.record.assign(record.imageBytes());
    b.memos = record.memoTexts();
}

// One view per file, named after its prefix. Each call goes through the file accessor, which
// builds the static on first use, and views whatever buffer that file holds at that moment.
AssetMasterRecord::View ASS() { return bufferView<AssetMasterRecord>(AssetMaster()); }
ControlRecord::View CNT() { return bufferView<ControlRecord>(Control()); }
CostCentreRecord::View COS() { return bufferView<CostCentreRecord>(CostCentre()); }
DepartmentRecord::View DEP() { return bufferView<DepartmentRecord>(Department()); }
GroupRecord::View GRP() { return bufferView<GroupRecord>(Group()); }
SalesRecord::View SAL() { return bufferView<SalesRecord>(Sales()); }
TransferRecord::View TRN() { return bufferView<TransferRecord>(Transfer()); }
DefaultsRecord::View DEF() { return bufferView<DefaultsRecord>(Defaults()); }
PasswordRecord::View PAS() { return bufferView<PasswordRecord>(Password()); }
VariationRecord::View VAR() { return bufferView<VariationRecord>(Variation()); }
TaxVariationRecord::View TXV() { return bufferView<TaxVariationRecord>(TaxVariation()); }
TaxOveridesRecord::View OVR() { return bufferView<TaxOveridesRecord>(TaxOverides()); }
ErrorsRecord::View ERR() { return bufferView<ErrorsRecord>(Errors()); }
CompanyRecord::View COM() { return bufferView<CompanyRecord>(Company()); }
DepreciationRecord::View DPR() { return bufferView<DepreciationRecord>(Depreciation()); }
TaxRecord::View TAX() { return bufferView<TaxRecord>(Tax()); }
SuggestRecord::View SUG() { return bufferView<SuggestRecord>(Suggest()); }
LabelsRecord::View LAB() { return bufferView<LabelsRecord>(Labels()); }
PrintCodeRecord::View PRI() { return bufferView<PrintCodeRecord>(PrintCode()); }
// Named CFGREC rather than CFG because CFG already names the parameterless file accessor in this
// namespace.
CFGRecord::View CFGREC() { return bufferView<CFGRecord>(CFG()); }
// Version has no thread(), so this views the one buffer that every logical thread shares.
VersionRecord::View VER() { return bufferView<VersionRecord>(Version()); }

}  // namespace model
