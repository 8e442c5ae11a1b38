/*
 * Copies a query result out of its cursor into nested dictionaries whose values no longer depend
 * on the reader. CheckReadable guards the conversion, which then calls Read until it returns
 * false.
 */
#include "persistence/DataReaderUtility.h"

#include "platform/LogConsole.h"

namespace slidekit::persistence {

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
        for (int i = 0; i < fieldCount; ++i) {
            std::string name = reader->GetName(i);
            // Checked per row, so duplicate column names in a result without rows give nullopt
            // instead of throwing.
            if (row.ContainsKey(name))
                throw core::DuplicateKeyError("ReaderToDictionarys: the result has two columns named '" + name +
                                              "'; give one of them another name with AS");
            row.Add(name, reader->GetValue(i));
        }
        // Three rows get the keys 0, 1 and 2.
        rows.Add(rowNumber++, std::move(row));
    }
    if (rows.Empty()) return std::nullopt;
    return rows;
}

}  // namespace slidekit::persistence
