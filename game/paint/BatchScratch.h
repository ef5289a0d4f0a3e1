// Memory a paint batch reuses from the last one (row tables, span lists, the cover table), so a
// tick allocates nothing once the brush has painted. Each manager owns one.
#pragma once
#include <memory>

namespace paint {

class BatchScratch {
public:
    BatchScratch();
    ~BatchScratch();
    BatchScratch(const BatchScratch&) = delete;
    BatchScratch& operator=(const BatchScratch&) = delete;

    struct Tables;  // defined beside the batch forms that use it
    Tables& tables() { return *tables_; }

private:
    std::unique_ptr<Tables> tables_;
};

}  // namespace paint
