// The layout of a record: its reflection rows with offsets, its size, its
// memos, and the look-up of a field by name.
//
// A layout is built once from a declaration: a list of FieldSpec in
// declaration order, where group(...) opens a GROUP and end() closes it.
// Offsets follow from declaration order without padding; a GROUP covers the
// fields up to its end() and takes no bytes of its own; a field or group
// declared over(...) another starts at that field's offset and takes no new
// bytes (it must fit inside the field it overlays); memos take no bytes of the
// image. A layout can also be made from finished rows (a declaration read from
// a stored structure), which are checked to lie inside the record.
//
// Invariants of a built layout:
//   1. every image row lies inside [0, size()) with all its elements;
//   2. a GROUP row's groupFields rows follow it and lie inside its bytes;
//   3. names are unique without regard to case, and carry the prefix.
// A declaration that breaks one of them is a programming error: building it
// throws std::invalid_argument naming the field.
#pragma once

#include "platform/values/field.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

// One line of a record declaration.
struct FieldSpec {
    enum class Kind : std::uint8_t { Field, Group, End, Memo };
    Kind kind = Kind::Field;
    FieldInfo info;           // name without prefix; offset is computed
    std::string overName;     // OVER: the name of the field overlaid, without prefix

    // Modifiers written after a field's type: DIM and OVER.
    struct Modifier {
        std::array<std::uint16_t, 4> dims{0, 0, 0, 0};
        std::string overName;
    };
    FieldSpec with(std::initializer_list<Modifier> modifiers) const;

    static FieldSpec scalar(std::string_view name, FieldType type);   // BYTE .. REAL, DATE, TIME
    static FieldSpec decimal(std::string_view name, int digits, int places);
    static FieldSpec pdecimal(std::string_view name, int digits, int places);
    static FieldSpec string(std::string_view name, int size);
    static FieldSpec cstring(std::string_view name, int size);
    static FieldSpec pstring(std::string_view name, int size);
    static FieldSpec group(std::string_view name);
    static FieldSpec end();
    static FieldSpec memo(std::string_view name, int size);
};

// DIM(d1 [, d2 [, d3 [, d4]]]): the field is an array, the last index running
// fastest in the image.
FieldSpec::Modifier dim(int d1, int d2 = 0, int d3 = 0, int d4 = 0);
// OVER(name): the field shares the bytes of the field of that name.
FieldSpec::Modifier over(std::string_view name);

class RecordLayout {
public:
    // Builds from a declaration; prefix without the colon ("ASS").
    RecordLayout(std::string prefix, std::initializer_list<FieldSpec> declaration);
    // Takes finished rows (names with prefix, offsets set) of a record of
    // `size` bytes, as read from a stored structure.
    RecordLayout(std::string prefix, std::vector<FieldInfo> rows, std::uint32_t size,
                 std::vector<FieldInfo> memos = {});

    const std::string& prefix() const { return prefix_; }
    std::uint32_t size() const { return size_; }
    // The image's rows in declaration order: row i is entry number i + 1.
    const std::vector<FieldInfo>& fields() const { return fields_; }
    const std::vector<FieldInfo>& memos() const { return memos_; }

    // A field or memo by name, without regard to case, written with the
    // prefix ("ASS:ASSETNO") or without it ("assetno"). Null when unknown.
    const FieldInfo* find(std::string_view name) const;

    // The row of declaration line n, in the order the lines were written,
    // counting every line but end() (what generated record accessors use).
    const FieldInfo& declared(std::uint32_t n) const { return rowAt(declared_.at(n)); }

private:
    // A row reference that survives copying: an index into fields_, or into
    // memos_ when kMemoBit is set.
    static constexpr std::uint32_t kMemoBit = 0x80000000u;
    const FieldInfo& rowAt(std::uint32_t ref) const;
    void indexNames();
    void check() const;

    std::string prefix_;
    std::uint32_t size_ = 0;
    std::vector<FieldInfo> fields_;
    std::vector<FieldInfo> memos_;
    std::vector<std::uint32_t> declared_;
    std::unordered_map<std::string, std::uint32_t> byName_;  // upper-cased full name -> row ref
};

}  // namespace platform
