#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

/// The whole of the file at `path`, byte for byte; "" when it cannot be read. Header-only, so
/// the fuzz targets (which do not link the test support library) share it too.
inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
