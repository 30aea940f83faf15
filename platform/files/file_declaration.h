// The declaration of a keyed record file, held as data.
//
// A FileDeclaration says everything the store needs to know about one data
// file: its label and record prefix, its disk name (set at run time), its
// structure version, its attributes (CREATE, RECLAIM, THREAD, OEM, OWNER with
// ENCRYPT, driver options), its record layout as FieldInfo rows, its keys and
// indexes and its memos. The record layout, the key extractors
// (keyed_key_codec.h) and the stored-structure bytes (stored_structure.h) are
// all produced from this one object, so they cannot disagree.
//
// A declaration reads like the runtime's own:
//
//   FileDeclaration d("CostCentre", "COS");
//   d.version(0).create().reclaim().thread().oem()
//    .layout(CostCentreRecord::LAYOUT())              // or .fields(FieldInfo rows)
//    .key("COS:CC_KEY", {"COS:CC_CODE"}, KeyFlag::Nocase)
//    .key("COS:CC_NAME", {"COS:CC_NAME"}, KeyFlag::Nocase | KeyFlag::Opt);
//
// Guarantees: field, key and memo lookups by label ignore case; a key
// component naming a GROUP stands for the fields the group covers, in order;
// FieldType::Memo rows in the field table become memos (they take no record
// bytes).
#pragma once

#include "platform/values/field.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class RecordLayout;

// Key attribute bits, with the values the stored structure uses.
namespace KeyFlag {
inline constexpr std::uint32_t Dup = 0x0001;
inline constexpr std::uint32_t Opt = 0x0002;
inline constexpr std::uint32_t Nocase = 0x0004;
inline constexpr std::uint32_t Primary = 0x0010;
inline constexpr std::uint32_t Index = 0x4000;  // an INDEX rather than a KEY
}  // namespace KeyFlag

// File attribute bits, with the values the stored structure uses.
namespace FileFlag {
inline constexpr std::uint8_t Owner = 0x01;
inline constexpr std::uint8_t Encrypt = 0x02;
inline constexpr std::uint8_t Create = 0x04;
inline constexpr std::uint8_t Reclaim = 0x08;
inline constexpr std::uint8_t Thread = 0x10;
inline constexpr std::uint8_t Oem = 0x20;
}  // namespace FileFlag

struct KeyComponent {
    int field = 0;            // index into FileDeclaration::fieldRows()
    bool descending = false;
};

struct KeyDecl {
    std::string label;        // with prefix: "ASS:ASS_NO"
    std::string externalName; // NAME attribute, usually empty
    std::vector<KeyComponent> components;
    std::uint32_t flags = 0;  // KeyFlag bits

    bool dup() const { return flags & KeyFlag::Dup; }
    bool opt() const { return flags & KeyFlag::Opt; }
    bool nocase() const { return flags & KeyFlag::Nocase; }
    bool isIndex() const { return flags & KeyFlag::Index; }
};

struct MemoDecl {
    std::string label;        // with prefix: "ASS:NOTES"
    std::string externalName;
    std::uint32_t size = 0;   // bytes
    std::uint8_t flags = 0x01;  // 0x01 always, 0x02 BINARY, 0x04 BLOB
};

// One leaf of a key: a field that carries bytes (groups expanded).
struct KeyLeaf {
    const FieldInfo* field = nullptr;
    bool descending = false;
};

class FileDeclaration {
public:
    FileDeclaration() = default;
    FileDeclaration(std::string label, std::string prefix);

    // --- building (each returns *this) ---
    FileDeclaration& version(int v);
    FileDeclaration& driver(std::string name);           // "Qln" by default
    FileDeclaration& driverOptions(std::string options);
    FileDeclaration& owner(std::string password);        // sets the owner bit
    FileDeclaration& encrypt();
    FileDeclaration& create();
    FileDeclaration& reclaim();
    FileDeclaration& thread();
    FileDeclaration& oem();
    FileDeclaration& attributes(std::uint8_t fileFlags);
    // The record layout. Offsets are taken as given; the record length is the
    // end of the furthest field. Memo rows become memos.
    FileDeclaration& fields(std::vector<FieldInfo> rows);
    // The record layout of a declared record type (record.h): its rows and memos.
    FileDeclaration& layout(const RecordLayout& recordLayout);
    FileDeclaration& picture(std::string_view fieldLabel, std::string picture);
    // components: field labels; a leading '-' makes a component descending.
    FileDeclaration& key(std::string label, std::initializer_list<std::string_view> components,
                         std::uint32_t flags = 0);
    FileDeclaration& index(std::string label, std::initializer_list<std::string_view> components,
                           std::uint32_t flags = 0);
    FileDeclaration& memo(std::string label, std::uint32_t size, std::uint8_t flags = 0x01);
    // Low-level additions used by the stored-structure reader.
    FileDeclaration& addKey(KeyDecl k);
    FileDeclaration& recordLength(std::uint32_t bytes);

    // --- reading ---
    const std::string& label() const { return label_; }
    const std::string& prefix() const { return prefix_; }
    int structureVersion() const { return version_; }
    const std::string& driverName() const { return driver_; }
    const std::string& options() const { return options_; }
    const std::string& ownerPassword() const { return owner_; }
    std::uint8_t fileFlags() const { return flags_; }
    bool isEncrypted() const { return (flags_ & FileFlag::Encrypt) && !owner_.empty(); }
    bool isThreaded() const { return flags_ & FileFlag::Thread; }
    bool canCreate() const { return flags_ & FileFlag::Create; }

    std::uint32_t recordLength() const { return recordLength_; }
    const std::vector<FieldInfo>& fieldRows() const { return fields_; }
    const std::vector<std::string>& pictures() const { return pictures_; }  // per field row
    const std::vector<KeyDecl>& keys() const { return keys_; }
    const std::vector<MemoDecl>& memos() const { return memos_; }

    // Index of a field / key / memo by label (case ignored); -1 when absent.
    int fieldIndex(std::string_view label) const;
    int keyIndex(std::string_view label) const;
    int memoIndex(std::string_view label) const;

    // The byte-carrying fields of a key, groups expanded, in order.
    std::vector<KeyLeaf> keyLeaves(int key) const;
    // The rows a GROUP row covers (their indexes), nested groups included.
    std::vector<int> groupMembers(int groupRow) const;

    // Set when a key component names no field; the declaration is then unusable
    // and opening it fails with 47.
    const std::string& problem() const { return problem_; }

private:
    std::vector<KeyComponent> resolve(std::initializer_list<std::string_view> names);

    std::string label_, prefix_, driver_ = "Qln", options_, owner_;
    int version_ = 0;
    std::uint8_t flags_ = 0;
    std::uint32_t recordLength_ = 0;
    std::vector<FieldInfo> fields_;
    std::vector<std::string> pictures_;
    std::vector<KeyDecl> keys_;
    std::vector<MemoDecl> memos_;
    std::string problem_;
};

// Elements of a field (product of its dimensions, 1 when none) and its bytes.
std::uint32_t fieldElements(const FieldInfo& f);
std::uint32_t fieldBytes(const FieldInfo& f);

}  // namespace platform
