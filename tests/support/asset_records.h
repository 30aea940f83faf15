// The records of one asset code, in code order, each in a short form for
// comparing whole histories: "<indicator><department>/<cost centre> q<qty>
// t<n>", where n is the record's TRANSFER period or its TAX_TYPE.
#pragma once

#include "model/asset_master.h"
#include "model/record_buffer.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"

#include <string>
#include <vector>

namespace testsupport {

enum class AssetTail { Transfer, TaxType };

inline std::vector<std::string> assetRecords(const std::string& code, AssetTail tail = AssetTail::Transfer)
{
    std::vector<std::string> out;
    platform::KeyedFile& f = model::AssetMaster();
    f.CLEAR();
    model::ASS().ASSET_NUM() = code;
    const platform::KeyId key = f.KEY("ASS:ASS_NO");
    f.SET(key, key);
    for (f.NEXT(); platform::ERRORCODE() == 0 && platform::sameText(model::ASS().ASSET_NUM().str(), code); f.NEXT()) {
        auto a = model::ASS();
        const long long n = tail == AssetTail::Transfer ? static_cast<long long>(a.TRANSFER())
                                                        : static_cast<long long>(a.TAX_TYPE());
        out.push_back(a.INDICATOR().str() + std::to_string(static_cast<long long>(a.DEPTNO())) + "/" +
                      std::to_string(static_cast<long long>(a.COSTCNTRNO())) + " q" +
                      platform::Decimal(a.QTY()).toString() + " t" + std::to_string(n));
    }
    return out;
}

}  // namespace testsupport
