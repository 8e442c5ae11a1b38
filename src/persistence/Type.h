#pragma once
// Column type names for CreateTable and AddColumn.

namespace slidekit::persistence {

struct Type {
    static constexpr const char* Int = "INT";
    static constexpr const char* String = "TEXT";
    static constexpr const char* Float = "FLOAT";
    static constexpr const char* Bool = "BOOL";
};

}  // namespace slidekit::persistence
