// Declarations from record layouts.
#include "model/declare.h"

#include <utility>
#include <vector>

namespace model {

platform::FileDeclaration declareFile(std::string label, const platform::RecordLayout& layout)
{
    platform::FileDeclaration d(std::move(label), layout.prefix());
    // Memo rows travel with the field rows; the declaration sets them apart.
    std::vector<platform::FieldInfo> rows = layout.fields();
    rows.insert(rows.end(), layout.memos().begin(), layout.memos().end());
    d.fields(std::move(rows));
    return d;
}

}  // namespace model
