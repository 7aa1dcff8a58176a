#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace wendlo {

// The whole contents of a small text file (a desktop entry, a theme index, a settings file);
// nothing when it cannot be opened.
std::optional<std::string> readFileContents(const std::filesystem::path& path);

} // namespace wendlo
