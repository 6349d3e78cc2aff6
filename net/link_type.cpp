/*
 * Gives a link its type by matching its extension against an ordered table of patterns.
 * first_match walks a table and returns the type of the first entry that extension_matches
 * accepts, or kLinkOther when none does. For a caller's table the walk also stops at the first
 * entry whose type lies outside 1 to kLinkCallerLast. The built-in table is walked whole.
 */
#include "net/link_type.h"

#include <array>

namespace net {

namespace {

// Tried in this order; ".wma" is listed twice, as the profiles' authors know it.
constexpr std::array<LinkTypePattern, 46> kBuiltin = {{
    {".html", kLinkPage}, {".shtml", kLinkPage}, {".htm", kLinkPage},  {".jsp", kLinkPage},
    {".asp", kLinkPage},  {".xms", kLinkPage},   {".xml", kLinkPage},  {".jpg", kLinkImage},
    {".bmp", kLinkImage}, {".jpeg", kLinkImage}, {".gif", kLinkImage}, {".tif", kLinkImage},
    {".png", kLinkImage}, {".smx", kLinkPage},   {".wav", kLinkAudio}, {".mid", kLinkAudio},
    {".mp3", kLinkAudio}, {".mpa", kLinkAudio},  {".m3u", kLinkAudio}, {".wma", kLinkAudio},
    {".ram", kLinkAudio}, {".ra", kLinkAudio},   {".rm", kLinkAudio},  {".mp2", kLinkAudio},
    {".wma", kLinkAudio}, {".asf", kLinkVideo},  {".mov", kLinkVideo}, {".avi", kLinkVideo},
    {".mpg", kLinkVideo}, {".viv", kLinkVideo},  {".fli", kLinkVideo}, {".flc", kLinkVideo},
    {".anm", kLinkVideo}, {".ani", kLinkVideo},  {".flx", kLinkVideo}, {".exe", kLinkFile},
    {".arj", kLinkFile},  {".zip", kLinkFile},   {".rar", kLinkFile},  {".rXX", kLinkFile},
    {".arc", kLinkFile},  {".lha", kLinkFile},   {".gz", kLinkFile},   {".0", kLinkFile},
    {".txt", kLinkFile},  {".doc", kLinkFile},
}};

char lower(char c) {
    // Only ASCII letters are folded, so other bytes must match exactly.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

link_type first_match(std::span<const LinkTypePattern> table, std::string_view extension,
                      bool stop_outside_range) {
    for (const LinkTypePattern& entry : table) {
        // An entry such as {"", 0} ends a caller's table here, even when entries follow it.
        if (stop_outside_range && (entry.type < 1 || entry.type > kLinkCallerLast)) break;
        if (extension_matches(extension, entry.pattern)) return entry.type;
    }
    return kLinkOther;
}

}  // namespace

bool extension_matches(std::string_view extension, std::string_view pattern) {
    // Lengths must agree first: ".rXX" and ".r01" both have four characters, so ".r1" never
    // matches.
    if (extension.size() != pattern.size()) return false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char p = pattern[i];
        char c = extension[i];
        // Only an upper-case 'X' is tested before folding, so a lower-case 'x' in a pattern
        // matches just "x" or "X".
        if (p == 'X') {
            if (c < '0' || c > '9') return false;
        } else if (lower(p) != lower(c)) {
            return false;
        }
    }
    return true;
}

link_type match_caller_table(std::span<const LinkTypePattern> table, std::string_view extension) {
    return first_match(table, extension, true);
}

std::span<const LinkTypePattern> builtin_link_types() {
    return kBuiltin;
}

link_type match_builtin_table(std::string_view extension) {
    return first_match(kBuiltin, extension, false);
}

}  // namespace net
