#pragma once
// The application's page in the store, and the comparison of version texts.
#include <optional>
#include <string>

namespace slidekit::services {

// The store address (a setting) + "/store/apps/details?id=" + the application's
// identifier, percent-encoded.
std::string StorePageUrl();
// Opens it with the system's handler.
void OpenStorePage();

// Compares two version texts component by component as numbers ("1.3.0" is
// newer than "1.2.10"; "1.0" equals "1.0.0"): negative, zero or positive as
// `a` is older than, equal to or newer than `b`. White space around a text is
// ignored. None when either is not dot-separated decimal numbers.
std::optional<int> CompareVersions(const std::string& a, const std::string& b);
// The text without the white space around it.
std::string TrimVersion(const std::string& text);

}  // namespace slidekit::services
