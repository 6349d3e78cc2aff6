#include "net/download_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "html/form_encoding.h"

namespace net {

namespace {

constexpr std::size_t kNameLimit = NAME_MAX;
// A longer "extension" is most likely a sentence with a dot in it; such a
// name is cut at its end instead.
constexpr std::size_t kMaxKeptExtension = 32;
constexpr const char* kPartialTemplate = ".download-XXXXXX.part";
constexpr int kPartialSuffix = 5;  // ".part"
// Bounds the retries when names keep being taken while a file is moved.
constexpr int kMaxCommitAttempts = 1000;

// The first n bytes of text, shortened so that no UTF-8 sequence is split.
std::string cut_at_character(std::string_view text, std::size_t n) {
    if (n >= text.size()) return std::string(text);
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0U) == 0x80U) --n;
    return std::string(text.substr(0, n));
}

std::size_t extension_start(std::string_view name) {
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || name.size() - dot > kMaxKeptExtension)
        return name.size();
    return dot;
}

// stem + middle + extension within the name limit: the stem gives way.
std::string fit_name(std::string_view stem, std::string_view middle, std::string_view extension) {
    const std::size_t fixed = middle.size() + extension.size();
    std::string name = fixed < kNameLimit ? cut_at_character(stem, kNameLimit - fixed) : "";
    name.append(middle);
    name.append(extension);
    return cut_at_character(name, kNameLimit);
}

// "%" and two hexadecimal digits become that byte; anything else stays as
// it is ("+" is a plus in a path, not a space).
std::string percent_decoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = html::hex_digit_value(text[i + 1]);
            const int low = html::hex_digit_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

bool taken(const std::string& path, const ReservedNames& reserved) {
    struct stat st {};
    return reserved.count(path) != 0 || ::lstat(path.c_str(), &st) == 0;
}

// Renames without ever replacing what is at `to`; errno tells why not.
bool move_without_replacing(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: a new link fails on an existing name too.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

}  // namespace

std::string safe_file_name(const std::string& name) {
    std::string_view raw(name);
    raw = raw.substr(0, raw.find_first_of("?#"));
    std::string out = percent_decoded(raw);
    for (char& ch : out) {
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == '/' || ch == '\\' || byte < 0x20 || byte == 0x7F) ch = '_';
    }
    if (out.empty() || out == "." || out == "..") return kFallbackFileName;
    if (out.size() <= kNameLimit) return out;
    const std::size_t dot = extension_start(out);
    std::string_view whole(out);
    return fit_name(whole.substr(0, dot), "", whole.substr(dot));
}

std::optional<std::string> download_file_path(const std::string& directory,
                                              const std::string& url) {
    const std::size_t slash = url.rfind('/');
    if (slash == std::string::npos) return std::nullopt;
    std::string path = directory.empty() ? kDefaultDownloadDirectory : directory;
    if (path.back() != '/') path.push_back('/');
    return path + safe_file_name(url.substr(slash + 1));
}

std::string numbered_file_name(const std::string& path, const ReservedNames& reserved) {
    if (!taken(path, reserved)) return path;
    const std::size_t slash = path.rfind('/');
    const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
    const std::string directory = path.substr(0, name_start);
    const std::string_view name = std::string_view(path).substr(name_start);
    const std::size_t dot = name.rfind('.');
    const std::string_view stem = name.substr(0, dot);
    const std::string_view extension =
        dot == std::string_view::npos ? std::string_view() : name.substr(dot);
    for (int n = 2;; ++n) {
        const std::string middle = "(" + std::to_string(n) + ")";
        std::string candidate = directory + fit_name(stem, middle, extension);
        if (!taken(candidate, reserved)) return candidate;
    }
}

std::optional<std::string> create_partial_file(const std::string& directory) {
    std::string path = directory.empty() ? kDefaultDownloadDirectory : directory;
    if (path.back() != '/') path.push_back('/');
    path += kPartialTemplate;
    std::vector<char> buffer(path.begin(), path.end());
    buffer.push_back('\0');
    const int fd = ::mkostemps(buffer.data(), kPartialSuffix, O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    ::close(fd);
    return std::string(buffer.data());
}

std::optional<std::string> commit_partial_file(const std::string& partial, const std::string& path,
                                               const ReservedNames& reserved) {
    for (int attempt = 0; attempt < kMaxCommitAttempts; ++attempt) {
        std::string name = numbered_file_name(path, reserved);
        if (move_without_replacing(partial, name)) return name;
        if (errno != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace net
