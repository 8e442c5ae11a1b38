#include "persistence/DataReaderUtility.h"

#include <stdexcept>

#include "platform/LogConsole.h"

namespace slidekit::persistence {

void RowDictionary::Add(const std::string& name, DbValue value) {
    if (Find(name)) throw std::invalid_argument("ReaderToDictionarys: the result has two columns named '" + name + "'");
    entries.emplace_back(name, std::move(value));
}

const DbValue* RowDictionary::Find(std::string_view name) const {
    for (const auto& [key, value] : entries)
        if (key == name) return &value;
    return nullptr;
}

const DbValue& RowDictionary::At(std::string_view name) const {
    if (const DbValue* value = Find(name)) return *value;
    throw std::out_of_range("the row has no column named '" + std::string(name) + "'");
}

bool DataReaderUtility::CheckReadable(IDataReader* reader) {
    if (!reader) return false;
    if (reader->IsClosed()) {
        platform::Log::Info("dataReader已经被关闭！！！");
        return false;
    }
    return true;
}

std::optional<RowDictionarys> DataReaderUtility::ReaderToDictionarys(IDataReader* reader) {
    if (!CheckReadable(reader)) return std::nullopt;
    RowDictionarys rows;
    const int fieldCount = reader->FieldCount();
    std::int32_t rowNumber = 0;
    while (reader->Read()) {
        RowDictionary row;
        for (int i = 0; i < fieldCount; ++i) row.Add(reader->GetName(i), reader->GetValue(i));
        rows.emplace(rowNumber++, std::move(row));
    }
    if (rows.empty()) return std::nullopt;
    return rows;
}

}  // namespace slidekit::persistence
