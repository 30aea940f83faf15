// Copies between typed records and file buffers, checked against the layout.
#include "model/record_buffer.h"

#include "platform/text.h"

#include <stdexcept>
#include <string>

namespace model {

namespace {

void requireSameLayout(const platform::KeyedFile& file, const platform::Record& record)
{
    const platform::FileDeclaration& d = file.declaration();
    const platform::RecordLayout& l = record.layout();
    if (l.size() != d.recordLength() || l.memos().size() != d.memos().size() ||
        platform::compareTextNoCase(l.prefix(), d.prefix()) != 0)
        throw std::invalid_argument("record " + l.prefix() + " (" + std::to_string(l.size()) +
                                    " bytes) is not the record of file " + d.label());
}

}  // namespace

void loadRecord(platform::KeyedFile& file, platform::Record& record)
{
    requireSameLayout(file, record);
    const platform::FileBuffer& b = file.buffer();
    record.loadImage(b.record);
    for (std::size_t i = 0; i < b.memos.size(); ++i)
        record.memoText(static_cast<std::uint32_t>(i)) = b.memos[i];
}

void storeRecord(const platform::Record& record, platform::KeyedFile& file)
{
    requireSameLayout(file, record);
    platform::FileBuffer& b = file.buffer();
    b.record.assign(record.imageBytes());
    b.memos = record.memoTexts();
}

}  // namespace model
