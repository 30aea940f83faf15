// A drop list of the entries of a small code table (methods, departments,
// cost centres): their names in code order, and the code of each row.
#pragma once

#include "platform/files/keyed_file.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"
#include "platform/windows/control_list.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace reg {

struct CodeList {
    std::vector<std::pair<int, std::string>> entries;
    std::shared_ptr<platform::VectorListSource> rows = std::make_shared<platform::VectorListSource>();

    // Every record of the file; the error of the read that ended the scan
    // stays set (33 at the end of the file).
    template <typename Code, typename Name> void fill(platform::KeyedFile& file, Code code, Name name)
    {
        file.SET();
        for (file.NEXT(); platform::ERRORCODE() == 0; file.NEXT()) entries.emplace_back(code(), platform::CLIP(name()));
        std::stable_sort(entries.begin(), entries.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& e : entries) rows->rows.push_back({e.second});
    }
    int rowOf(int code) const
    {
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].first == code) return int(i) + 1;
        return 0;
    }
    std::string nameOf(int code) const
    {
        const int row = rowOf(code);
        return row ? entries[std::size_t(row - 1)].second : std::string();
    }
    int codeAt(int row) const { return row >= 1 && row <= int(entries.size()) ? entries[std::size_t(row - 1)].first : 0; }
};

}  // namespace reg
