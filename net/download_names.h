// Where a downloaded file goes: its name taken from the address and made
// safe, a numbered name when that one is taken, and the hidden partial file
// that a transfer writes until it has arrived whole. The name comes from a
// server, so nothing in it may lead out of the download directory.
#pragma once

#include <optional>
#include <set>
#include <string>

namespace net {

// The directory used when none is given.
inline constexpr const char* kDefaultDownloadDirectory = "Download";
// A name that is nothing once made safe becomes this one.
inline constexpr const char* kFallbackFileName = "download";

// Names reserved by downloads still running: they count as taken.
using ReservedNames = std::set<std::string>;

// The part of the name before any "?" or "#", percent-decoded, with path
// separators and control characters replaced by "_"; "", "." and ".." give
// the fallback name; cut to NAME_MAX bytes, keeping the extension.
std::string safe_file_name(const std::string& name);

// directory + "/" + the safe form of the text after the last "/" of the
// URL; nothing when the URL has no "/". An empty directory is the default.
std::optional<std::string> download_file_path(const std::string& directory, const std::string& url);

// The path itself when nothing exists there and it is not reserved; else
// the first free of name(2).ext, name(3).ext, ... (name(2), ... without an
// extension), numbered in the file name only, never in a directory's.
std::string numbered_file_name(const std::string& path, const ReservedNames& reserved = {});

// A new empty hidden file in the directory for a transfer to write into;
// nothing when it cannot be made.
std::optional<std::string> create_partial_file(const std::string& directory);

// Moves the partial file to `path`, or to the next numbered name when that
// one is taken by then; never replaces an existing file. The name used, or
// nothing when the move failed (the partial file is then left in place).
std::optional<std::string> commit_partial_file(const std::string& partial, const std::string& path,
                                               const ReservedNames& reserved = {});

}  // namespace net
