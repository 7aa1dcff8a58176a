#pragma once

#include <string>
#include <string_view>

namespace wendlo {

// The pieces of an absolute POSIX path, as the platform's path and URL operations take them apart.
// A trailing slash (a folder URL's path) is ignored.

// The last component of a path ("/Applications/Safari.app" gives "Safari.app").
std::string lastPathComponent(std::string_view path);
// The path without its last component ("/Applications/Safari.app" gives "/Applications"; "/a" gives "/").
std::string deletingLastPathComponent(std::string_view path);
// The text after the last "." of the last component, "" when there is none or the name starts with it
// and has no other ("Safari.app" gives "app", ".hidden" gives "").
std::string pathExtension(std::string_view path);
// The last component without its extension and its ".".
std::string lastPathComponentDeletingExtension(std::string_view path);

} // namespace wendlo
