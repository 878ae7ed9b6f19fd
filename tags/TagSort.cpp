#include "tags/TagSort.h"

#include "core/ItemSort.h"
#include "core/Lang.h"
#include "core/RenInfo.h"
#include "core/RunContext.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace qorv {

void SortItemsByTag(TRenInfoList& items, std::string_view pattern, TRunContext& context) {
    // Held here, so that nothing evaluated below can free the pattern while it is in use.
    const TPreparedTagsPtr prepared = TPreparedTags::GetPrepared(pattern);
    if (!prepared) throw std::runtime_error(LangText("lang.err_" + std::to_string(kStatusInvalidTag)));
    context.SortColumn.reset();

    std::vector<std::string> texts(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        texts[i] = prepared->Evaluate(*items[i], 0, context);
    SortItemsByTexts(items, std::move(texts));
}

} // namespace qorv
