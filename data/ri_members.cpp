// The relations, the members and the routines named after each file.
#include "data/referential_integrity.h"
#include "data/ri_members.h"

#include "model/asset_master.h"
#include "model/code_tables.h"
#include "model/company.h"
#include "model/control.h"
#include "model/movements.h"
#include "model/register_settings.h"
#include "model/suggestions.h"
#include "model/write_offs.h"

#include "platform/windows/threads.h"

#include <cstring>
#include <map>
#include <stdexcept>

namespace data::ri {

namespace {

using namespace model;

// Each relation ties a parent's code field to the child records carrying that code. cascade and
// restricted find those children through the child key and field named in the relation, and
// compare them byte for byte after padding.
const Relation VariationAssets{Variation, "VAR:ASSET_NUM", AssetMaster, "ASS:ASSETS", "ASS:ASS_NO"};
const Relation TaxVariationAssets{TaxVariation, "TXV:ASSET_NUM", AssetMaster, "ASS:ASSETS", "ASS:ASS_NO"};
const Relation GroupAssets{Group, "GRP:GRP_CODE", AssetMaster, "ASS:GROUP", "ASS:GRP_NO"};
const Relation DepartmentAssets{Department, "DEP:DP_CODE", AssetMaster, "ASS:DEPTNO", "ASS:DEP_NO"};
const Relation CostCentreAssets{CostCentre, "COS:CC_CODE", AssetMaster, "ASS:COSTCNTRNO", "ASS:CC_NO"};
// Here AssetMaster is the parent. A parent change that also alters the asset's own ASS:ASSETS
// bytes is carried on by cascade's recursion into these three children before the asset is
// written.
const Relation AssetSales{AssetMaster, "ASS:ASSETS", Sales, "SAL:ASSET_NUM", "SAL:ASSET_KEY"};
const Relation AssetOverides{AssetMaster, "ASS:ASSETS", TaxOverides, "OVR:ASSETS", "OVR:ASS_NO"};
const Relation AssetTransfers{AssetMaster, "ASS:ASSETS", Transfer, "TRN:ASSET_NUM", "TRN:ASSET_KEY"};

// A code table or write-off file: cascades into and restricts AssetMaster.
Member assetParent(const char* label, FileFn file, const char* link, const Relation& toAssets)
{
    // The update list covers the whole chain a cascade can reach: the parent, AssetMaster, and
    // AssetMaster's own children. The remove list stops at AssetMaster, since restricted only
    // reads there and never writes.
    return Member{.label = label, .file = file, .linkField = link,
                  .hasUpdate = true, .updateFiles = {file, AssetMaster, Sales, TaxOverides, Transfer},
                  .cascades = {&toAssets},
                  .hasRemove = true, .removeFiles = {file, AssetMaster}, .restricts = {&toAssets}};
}

// The routines a file without children has.
enum class LeafRoutines { None, UpdateOnly, UpdateAndRemove };

// A file without children: each change in a transaction of its own.
Member leaf(const char* label, FileFn file, LeafRoutines routines)
{
    // With no link field, saveLinks does nothing for a leaf, and cascade sees no children below
    // it. updateFiles is filled even when hasUpdate is false.
    return Member{.label = label, .file = file, .linkField = nullptr,
                  .hasUpdate = routines != LeafRoutines::None, .updateFiles = {file}, .cascades = {},
                  .hasRemove = routines == LeafRoutines::UpdateAndRemove, .removeFiles = {file},
                  .restricts = {}};
}

// Each file appears once in this table, so memberOf finds at most one member for a file. Only
// AssetMaster has no remove routine; it names a removed field and mark instead.
const std::vector<Member>& members()
{
    // The table is built once, on first use. The relations it points to are namespace-scope
    // objects of this file, so their addresses stay valid for the program's life.
    static const std::vector<Member> all{
        Member{.label = "AssetMaster", .file = AssetMaster, .linkField = "ASS:ASSETS",
               .hasUpdate = true, .updateFiles = {AssetMaster, Sales, TaxOverides, Transfer},
               .cascades = {&AssetSales, &AssetOverides, &AssetTransfers},
               .hasRemove = false, .removeFiles = {}, .restricts = {},
               .removedField = "ASS:INDICATOR", .removedMark = 'D'},
        assetParent("Variation", Variation, "VAR:ASSET_NUM", VariationAssets),
        assetParent("TaxVariation", TaxVariation, "TXV:ASSET_NUM", TaxVariationAssets),
        assetParent("Group", Group, "GRP:GRP_CODE", GroupAssets),
        assetParent("Department", Department, "DEP:DP_CODE", DepartmentAssets),
        assetParent("CostCentre", CostCentre, "COS:CC_CODE", CostCentreAssets),
        leaf("TaxOverides", TaxOverides, LeafRoutines::UpdateAndRemove),
        leaf("Sales", Sales, LeafRoutines::UpdateAndRemove),
        leaf("Suggest", Suggest, LeafRoutines::UpdateAndRemove),
        leaf("Defaults", Defaults, LeafRoutines::UpdateAndRemove),
        leaf("Control", Control, LeafRoutines::UpdateOnly),
        leaf("Company", Company, LeafRoutines::None),
        leaf("Transfer", Transfer, LeafRoutines::None),
    };
    return all;
}

// One save area per logical thread: a form finds the links it saved itself
// even while a form of the same file runs on another thread.
platform::PerThread<std::map<std::string, std::string>>& saveAreas()
{
    // The map is keyed by member label and holds that member's link field bytes as last saved on
    // this thread.
    static platform::PerThread<std::map<std::string, std::string>> areas;
    return areas;
}

// The value is blanks for a text field and zero bytes otherwise. For example, a 4-byte text field
// gives "    ".
std::string clearedValue(const platform::KeyedFile& file, const char* label)
{
    const FieldBytes f = fieldBytesOf(file, label);
    return std::string(f.size, f.text ? ' ' : '\0');
}

}  // namespace

// Matching is by object address, so only the very file object returned by a member's file function
// matches. Any other file gives nullptr.
const Member* memberOf(const platform::KeyedFile& file)
{
    for (const Member& m : members())
        if (&m.file() == &file) return &m;
    return nullptr;
}

// An unknown label throws logic_error, so a misspelt label in the wrappers below fails on its
// first call.
const Member& member(const char* label)
{
    for (const Member& m : members())
        if (std::strcmp(m.label, label) == 0) return m;
    throw std::logic_error(std::string("no referential-integrity member ") + label);
}

// String and Group fields count as text. For those, keyEqual honours a NOCASE key and clearedValue
// pads with blanks. An unknown field label throws.
FieldBytes fieldBytesOf(const platform::KeyedFile& file, const char* label)
{
    const platform::FileDeclaration& d = file.declaration();
    const int i = d.fieldIndex(label);
    if (i < 0) throw std::logic_error(std::string("no field ") + label + " in " + d.label());
    const platform::FieldInfo& row = d.fieldRows()[std::size_t(i)];
    const bool text = row.type == platform::FieldType::String || row.type == platform::FieldType::Group;
    return FieldBytes{row.offset, platform::fieldBytes(row), text};
}

std::string readBytes(platform::KeyedFile& file, const FieldBytes& f) { return file.record().substr(f.offset, f.size); }

// The value is cut or padded with blanks to the field's size before it replaces those bytes of the
// record. For a 4-byte field, "AB" becomes "AB  " and "ABCDEF" becomes "ABCD".
void writeBytes(platform::KeyedFile& file, const FieldBytes& f, std::string value)
{
    value.resize(f.size, ' ');
    file.record().replace(f.offset, f.size, value);
}

std::string storedAs(std::string value, std::uint32_t size)
{
    value.resize(size, ' ');
    return value;
}

// Nothing comes back when a character beyond the child field's size is not a blank, because no
// child could hold that value. Then cascade has nothing to change and restricted finds nothing.
// For size 4, "AB12  " gives "AB12" while "AB123" gives nothing.
std::optional<std::string> linkedAs(const std::string& parentValue, std::uint32_t size)
{
    for (std::size_t i = size; i < parentValue.size(); ++i)
        if (parentValue[i] != ' ') return std::nullopt;
    return storedAs(parentValue, size);
}

// On first use on a thread, the entry starts as the field's cleared value. A member never saved on
// this thread therefore reads blanks or zeros.
std::string& savedLink(const Member& m)
{
    auto& area = saveAreas().get();
    auto it = area.find(m.label);
    if (it == area.end()) it = area.emplace(m.label, clearedValue(m.file(), m.linkField)).first;
    return it->second;
}

// This copies the link bytes of the thread's current record buffer into that thread's save area.
void saveLinks(const Member& m)
{
    if (!m.linkField) return;
    savedLink(m) = readBytes(m.file(), fieldBytesOf(m.file(), m.linkField));
}

}  // namespace data::ri

namespace data {

using ri::member;

void RISaveLinksAssetMaster() { ri::saveLinks(member("AssetMaster")); }
void RISaveLinksVariation() { ri::saveLinks(member("Variation")); }
void RISaveLinksTaxVariation() { ri::saveLinks(member("TaxVariation")); }
void RISaveLinksGroup() { ri::saveLinks(member("Group")); }
void RISaveLinksDepartment() { ri::saveLinks(member("Department")); }
void RISaveLinksCostCentre() { ri::saveLinks(member("CostCentre")); }
// These members have no link field, so there is nothing to save.
void RISaveLinksTaxOverides() {}
void RISaveLinksSales() {}
void RISaveLinksSuggest() {}
void RISaveLinksDefaults() {}
void RISaveLinksControl() {}
void RISaveLinksCompany() {}
void RISaveLinksTransfer() {}

// Company and Transfer get no update routine; every other member has one, matching hasUpdate in
// the table.
int RIUpdateAssetMaster(std::uint8_t flag) { return ri::update(member("AssetMaster"), flag); }
int RIUpdateVariation(std::uint8_t flag) { return ri::update(member("Variation"), flag); }
int RIUpdateTaxVariation(std::uint8_t flag) { return ri::update(member("TaxVariation"), flag); }
int RIUpdateGroup(std::uint8_t flag) { return ri::update(member("Group"), flag); }
int RIUpdateDepartment(std::uint8_t flag) { return ri::update(member("Department"), flag); }
int RIUpdateCostCentre(std::uint8_t flag) { return ri::update(member("CostCentre"), flag); }
int RIUpdateTaxOverides(std::uint8_t flag) { return ri::update(member("TaxOverides"), flag); }
int RIUpdateSales(std::uint8_t flag) { return ri::update(member("Sales"), flag); }
int RIUpdateSuggest(std::uint8_t flag) { return ri::update(member("Suggest"), flag); }
int RIUpdateDefaults(std::uint8_t flag) { return ri::update(member("Defaults"), flag); }
int RIUpdateControl(std::uint8_t flag) { return ri::update(member("Control"), flag); }

// Exactly the nine members with hasRemove get a remove routine. AssetMaster, Control, Company and
// Transfer have none.
int RIRemoveVariation() { return ri::remove(member("Variation")); }
int RIRemoveTaxVariation() { return ri::remove(member("TaxVariation")); }
int RIRemoveGroup() { return ri::remove(member("Group")); }
int RIRemoveDepartment() { return ri::remove(member("Department")); }
int RIRemoveCostCentre() { return ri::remove(member("CostCentre")); }
int RIRemoveTaxOverides() { return ri::remove(member("TaxOverides")); }
int RIRemoveSales() { return ri::remove(member("Sales")); }
int RIRemoveSuggest() { return ri::remove(member("Suggest")); }
int RIRemoveDefaults() { return ri::remove(member("Defaults")); }

}  // namespace data
