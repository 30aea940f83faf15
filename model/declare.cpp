// Declarations from record layouts.
#include "model/declare.h"

#include <utility>

namespace model {

platform::FileDeclaration declareFile(std::string label, const platform::RecordLayout& layout)
{
    platform::FileDeclaration d(std::move(label), layout.prefix());
    d.layout(layout);
    return d;
}

}  // namespace model
