// Binding a file's fields by name for run-time expressions.
//
// After bindFileFields(file), a filter such as "ASS:Indicator = ''" reads
// the field from the record buffer of the logical thread that evaluates it,
// so one binding serves every record a view reads. Text fields bind as
// text, numeric fields as numbers; memos, groups and arrays bind as the text
// of their bytes (as the runtime shows them).
#pragma once

namespace platform {
class KeyedFile;
}

namespace model {

// Binds every field of the file under its name with prefix ("ASS:DESC") for
// the calling logical thread. The file object must outlive the bindings.
void bindFileFields(platform::KeyedFile& file);

}  // namespace model
