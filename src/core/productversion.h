#pragma once
// The fixed version texts of this build, kept in one place.

namespace ProductVersion
{
constexpr const char *kProductName = "VORNA";
constexpr const char *kVersion = "2026.2.0-0-dired163";
// The version of the file formats the program reads and writes.
constexpr const char *kFileFormatVersion = "2.9";
} // namespace ProductVersion
