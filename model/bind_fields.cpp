// Field bindings that read the calling thread's record buffer on every use.
#include "model/bind_fields.h"

#include "platform/values/expression.h"
#include "platform/values/field.h"
#include "platform/files/keyed_file.h"
#include "platform/values/record_codec.h"

namespace model {

using namespace platform;

namespace {

// Decodes declaration row `row` from the file's record buffer at call time, picking the Value kind
// from the field's type and element count.
Value readField(KeyedFile& file, std::size_t row)
{
    const FieldInfo& info = file.declaration().fieldRows()[row];
    const std::string& image = file.buffer().record;
    // A buffer too short for the field, say offset 370 plus 6 bytes against 374 bytes, yields an
    // empty Value rather than reading past the end.
    if (info.offset + info.totalSize() > image.size()) return Value{};
    const auto* p = reinterpret_cast<const std::uint8_t*>(image.data()) + info.offset;
    // Arrays such as DEPREC, 12 elements of 6 bytes, are not single and fall through to their 72
    // raw bytes.
    const bool single = info.elements() == 1;
    if (single && isIntegerType(info.type)) return Value(readNumber(info, p));
    if (single && (info.type == FieldType::Decimal || info.type == FieldType::PDecimal))
        return Value(readNumber(info, p));
    // Real and SReal become Decimal values through fromDouble.
    if (single && (info.type == FieldType::Real || info.type == FieldType::SReal))
        return Value(Decimal::fromDouble(readReal(info, p)));
    if (single && isTextType(info.type)) return Value(readText(info, p));
    // Groups, arrays and any other type bind as the text of their bytes.
    return Value(std::string(image, info.offset, info.totalSize()));
}

}  // namespace

void bindFileFields(KeyedFile& file)
{
    const auto& rows = file.declaration().fieldRows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Memo rows are skipped here because memos are bound by label in the loop below.
        if (rows[i].type == FieldType::Memo) continue;
        // The capture holds the file and the row index, not a value, so each evaluation rereads
        // the current buffer.
        BIND(rows[i].name, std::function<Value()>([&file, i] { return readField(file, i); }));
    }
    for (std::size_t m = 0; m < file.declaration().memos().size(); ++m) {
        const std::string& label = file.declaration().memos()[m].label;
        // Memo m of the declaration reads slot m of the buffer's memos, so the two lists must
        // share one order.
        BIND(label, std::function<Value()>([&file, m] { return Value(file.buffer().memos[m]); }));
    }
}

}  // namespace model
