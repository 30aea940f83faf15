// The declaration of a keyed record file: building and look-ups.
#include "platform/files/file_declaration.h"

#include "platform/values/record_layout.h"
#include "platform/values/text.h"

#include <algorithm>

namespace platform {

namespace {

// Labels match when their lengths are equal and each character matches after upperChar, so
// "ass:assetno" equals "ASS:ASSETNO".
bool sameLabel(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upperChar(a[i]) != upperChar(b[i])) return false;
    return true;
}

}  // namespace

// Zero dimensions are skipped wherever they stand. For example, dims {3,0,4,0} give 12 elements,
// and a field with no dimensions gives 1.
std::uint32_t fieldElements(const FieldInfo& f)
{
    std::uint32_t n = 1;
    for (auto d : f.dims)
        if (d) n *= d;
    return n;
}

// For example, a size of 4 with dims {3} gives 12 bytes.
std::uint32_t fieldBytes(const FieldInfo& f) { return f.size * fieldElements(f); }

FileDeclaration::FileDeclaration(std::string label, std::string prefix)
    : label_(std::move(label)), prefix_(std::move(prefix)) {}

FileDeclaration& FileDeclaration::version(int v) { version_ = v; return *this; }
FileDeclaration& FileDeclaration::driver(std::string name) { driver_ = std::move(name); return *this; }
FileDeclaration& FileDeclaration::driverOptions(std::string o) { options_ = std::move(o); return *this; }
FileDeclaration& FileDeclaration::owner(std::string pw)
{
    owner_ = std::move(pw);
    // An empty password clears the Owner flag rather than setting it.
    if (owner_.empty()) flags_ &= ~FileFlag::Owner; else flags_ |= FileFlag::Owner;
    return *this;
}
FileDeclaration& FileDeclaration::encrypt() { flags_ |= FileFlag::Encrypt; return *this; }
FileDeclaration& FileDeclaration::create() { flags_ |= FileFlag::Create; return *this; }
FileDeclaration& FileDeclaration::reclaim() { flags_ |= FileFlag::Reclaim; return *this; }
FileDeclaration& FileDeclaration::thread() { flags_ |= FileFlag::Thread; return *this; }
FileDeclaration& FileDeclaration::oem() { flags_ |= FileFlag::Oem; return *this; }
// This replaces every flag at once, including those set earlier by encrypt(), thread() and the
// other setters.
FileDeclaration& FileDeclaration::attributes(std::uint8_t f) { flags_ = f; return *this; }
FileDeclaration& FileDeclaration::recordLength(std::uint32_t bytes) { recordLength_ = bytes; return *this; }

// Field rows, pictures and the record length start over, but memos_ does not. Memo rows become
// memos, and Group rows do not extend the length. For example, rows at offset 0 size 8 and offset
// 8 size 5 give a length of 13.
FileDeclaration& FileDeclaration::fields(std::vector<FieldInfo> rows)
{
    fields_.clear();
    pictures_.clear();
    recordLength_ = 0;
    for (auto& r : rows) {
        if (r.type == FieldType::Memo) {
            memo(r.name, r.size);
            continue;
        }
        if (r.type != FieldType::Group)
            recordLength_ = std::max(recordLength_, r.offset + fieldBytes(r));
        fields_.push_back(std::move(r));
    }
    // There is one picture slot per stored field row, matched by index.
    pictures_.resize(fields_.size());
    return *this;
}

FileDeclaration& FileDeclaration::layout(const RecordLayout& recordLayout)
{
    fields(recordLayout.fields());
    for (const FieldInfo& m : recordLayout.memos()) memo(m.name, m.size);
    // The layout's own size replaces the length that fields() computed.
    recordLength_ = recordLayout.size();
    return *this;
}

FileDeclaration& FileDeclaration::picture(std::string_view fieldLabel, std::string pic)
{
    int i = fieldIndex(fieldLabel);
    // An unknown label is ignored without setting problem_.
    if (i >= 0) pictures_[std::size_t(i)] = std::move(pic);
    return *this;
}

// A leading '-' makes a component descending, and '+' is accepted as ascending. An unknown name is
// dropped and recorded in problem_, where only the last such name is kept.
std::vector<KeyComponent> FileDeclaration::resolve(std::initializer_list<std::string_view> names)
{
    std::vector<KeyComponent> out;
    for (std::string_view n : names) {
        KeyComponent c;
        if (!n.empty() && n.front() == '-') {
            c.descending = true;
            n.remove_prefix(1);
        } else if (!n.empty() && n.front() == '+') {
            n.remove_prefix(1);
        }
        // Names are resolved against the rows present now, so fields() or layout() must come
        // before key() or index().
        c.field = fieldIndex(n);
        if (c.field < 0) {
            problem_ = "key component " + std::string(n) + " names no field";
            continue;
        }
        out.push_back(c);
    }
    return out;
}

FileDeclaration& FileDeclaration::key(std::string label, std::initializer_list<std::string_view> comps,
                                      std::uint32_t flags)
{
    KeyDecl k;
    k.label = std::move(label);
    k.components = resolve(comps);
    k.flags = flags & ~KeyFlag::Index;
    keys_.push_back(std::move(k));
    return *this;
}

FileDeclaration& FileDeclaration::index(std::string label, std::initializer_list<std::string_view> comps,
                                        std::uint32_t flags)
{
    KeyDecl k;
    k.label = std::move(label);
    k.components = resolve(comps);
    k.flags = flags | KeyFlag::Index;
    keys_.push_back(std::move(k));
    return *this;
}

FileDeclaration& FileDeclaration::addKey(KeyDecl k)
{
    for (const auto& c : k.components)
        if (c.field < 0 || std::size_t(c.field) >= fields_.size()) problem_ = "key component out of range";
    keys_.push_back(std::move(k));
    return *this;
}

FileDeclaration& FileDeclaration::memo(std::string label, std::uint32_t size, std::uint8_t flags)
{
    MemoDecl m;
    m.label = std::move(label);
    m.size = size;
    // Bit 0x01 is always set, whatever flags the caller passes.
    m.flags = std::uint8_t(flags | 0x01);
    memos_.push_back(std::move(m));
    return *this;
}

int FileDeclaration::fieldIndex(std::string_view label) const
{
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (sameLabel(fields_[i].name, label)) return int(i);
    return -1;
}

int FileDeclaration::keyIndex(std::string_view label) const
{
    for (std::size_t i = 0; i < keys_.size(); ++i)
        if (sameLabel(keys_[i].label, label)) return int(i);
    return -1;
}

int FileDeclaration::memoIndex(std::string_view label) const
{
    for (std::size_t i = 0; i < memos_.size(); ++i)
        if (sameLabel(memos_[i].label, label)) return int(i);
    return -1;
}

std::vector<int> FileDeclaration::groupMembers(int groupRow) const
{
    std::vector<int> out;
    if (groupRow < 0 || std::size_t(groupRow) >= fields_.size()) return out;
    const FieldInfo& g = fields_[std::size_t(groupRow)];
    if (g.type != FieldType::Group) return out;
    // With a count, the next groupFields rows are taken, clipped at the end of the table.
    if (g.groupFields > 0) {
        for (std::uint32_t j = 1; j <= g.groupFields && std::size_t(groupRow) + j < fields_.size(); ++j)
            out.push_back(groupRow + int(j));
        return out;
    }
    // No count given: the rows that follow and lie inside the group's bytes.
    const std::uint32_t end = g.offset + fieldBytes(g);
    for (std::size_t j = std::size_t(groupRow) + 1; j < fields_.size(); ++j) {
        const FieldInfo& f = fields_[j];
        // Members are collected until a row starts outside the group or a non-group row ends past
        // it. A nested group is checked only by its start. For example, a group at 10 of size 6
        // with rows at 10 size 4, 14 size 2 and 16 size 1 gets the first two rows as members.
        if (f.offset < g.offset || f.offset >= end || (f.type != FieldType::Group && f.offset + fieldBytes(f) > end))
            break;
        out.push_back(int(j));
    }
    return out;
}

// A group component is replaced by its leaf members, which inherit its direction. The returned
// pointers point into fields_, so they are invalidated when fields() rebuilds that vector.
std::vector<KeyLeaf> FileDeclaration::keyLeaves(int key) const
{
    std::vector<KeyLeaf> out;
    if (key < 0 || std::size_t(key) >= keys_.size()) return out;
    for (const KeyComponent& c : keys_[std::size_t(key)].components) {
        if (c.field < 0 || std::size_t(c.field) >= fields_.size()) continue;
        const FieldInfo& f = fields_[std::size_t(c.field)];
        if (f.type != FieldType::Group) {
            out.push_back({&f, c.descending});
            continue;
        }
        for (int m : groupMembers(c.field)) {
            const FieldInfo& mf = fields_[std::size_t(m)];
            if (mf.type != FieldType::Group && mf.type != FieldType::Memo) out.push_back({&mf, c.descending});
        }
    }
    return out;
}

}  // namespace platform
