#pragma once
// Whole results at once: rows as dictionaries (and, in the script glue, as a
// script table).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/containers/OrderedDictionary.h"
#include "persistence/IDataReader.h"

namespace slidekit::persistence {

// One row: column name to value, in column order; rows by number, in order.
using RowDictionary = core::OrderedDictionary<std::string, DbValue>;
using RowDictionarys = core::OrderedDictionary<std::int32_t, RowDictionary>;

struct DataReaderUtility {
    // Rows numbered from 0; none for a null or closed reader (logged) or no rows.
    // Reads to the end and leaves the reader open. Two columns of one name throw
    // core::DuplicateKeyError.
    static std::optional<RowDictionarys> ReaderToDictionarys(IDataReader* reader);
    static std::optional<RowDictionarys> ReaderToDictionarys(const std::shared_ptr<IDataReader>& reader) {
        return ReaderToDictionarys(reader.get());
    }
    // The information line of a closed reader; true when the reader can be converted.
    static bool CheckReadable(IDataReader* reader);
};

}  // namespace slidekit::persistence
