/*
 * Creates a uniquely named folder for a test's files and deletes it with the object; files are
 * written and read in binary mode, so line endings stay as they are.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

namespace slidekit::testing {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "slidekit-test-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so it needs a writable buffer, and `pattern` holds the
    // real path afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    path = pattern;
}

TempDir::~TempDir() {
    // With an error_code, a file that cannot be removed does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

std::filesystem::path TempDir::Write(const std::string& relative, const std::string& text) const {
    auto file = path / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << text;
    return file;
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace slidekit::testing
