#pragma once
// Whole results at once: rows as dictionaries (and, in the script glue, as a
// script table).
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "persistence/IDataReader.h"

namespace slidekit::persistence {

// One row: column name to value, in column order.
class RowDictionary {
public:
    // Throws std::invalid_argument when the name is present already.
    void Add(const std::string& name, DbValue value);
    const DbValue* Find(std::string_view name) const;
    // Throws std::out_of_range for a name that is not present.
    const DbValue& At(std::string_view name) const;
    std::size_t Count() const { return entries.size(); }
    auto begin() const { return entries.begin(); }
    auto end() const { return entries.end(); }

private:
    std::vector<std::pair<std::string, DbValue>> entries;
};

using RowDictionarys = std::map<std::int32_t, RowDictionary>;

struct DataReaderUtility {
    // Rows numbered from 0; none for a null or closed reader (logged) or no rows.
    // Reads to the end and leaves the reader open. Two columns of one name throw
    // std::invalid_argument.
    static std::optional<RowDictionarys> ReaderToDictionarys(IDataReader* reader);
    static std::optional<RowDictionarys> ReaderToDictionarys(const std::shared_ptr<IDataReader>& reader) {
        return ReaderToDictionarys(reader.get());
    }
    // The information line of a closed reader; true when the reader can be converted.
    static bool CheckReadable(IDataReader* reader);
};

}  // namespace slidekit::persistence
