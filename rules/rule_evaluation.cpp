/*
 * Evaluates search rules against a crawled link. evaluate_rule first expands the rule's parameter
 * from the link's name, address and source and from the search query, then branches on the
 * condition. Many conditions read the link's context records, and some rewrite its name, address
 * or flags, or queue it with the crawler. apply_stage runs every rule of one profile and stage
 * level by level. Within a level, single rules and "+"-joined AND chains are combined by OR, and
 * the run stops at the first level that fails or is empty. Profile records store the profile's
 * position in the list so that profile_of can find it again.
 */
#include "rules/rule_evaluation.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include "crawl/crawl_session.h"
#include "crawl/media_types.h"
#include "net/http_client.h"
#include "net/post_address.h"
#include "rules/rule_trace.h"
#include "rules/search_request.h"

namespace rules {

namespace {

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// Every occurrence, left to right; the replacement is not searched again.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        // Moving past the inserted text keeps a replacement that contains `from` from being found
        // again. For example, "a" replaced with "aa" in "a" gives "aa" and stops.
        at += to.size();
    }
}

std::string expand_parameter(const SearchRule& rule, const crawl::CrawlPage& link) {
    std::string p(rule.parameter.View());
    // Each placeholder is replaced in the whole result so far. A link name that contains "%query%"
    // is therefore expanded by the later step.
    replace_all(p, "%name%", link.name.View());
    replace_all(p, "%url%", link.Address_Text());
    replace_all(p, "%source%", link.source.raw_text(true).View());
    const std::optional<std::string>& query = search_keywords().query;
    // When there is no query, "%query%" is removed.
    replace_all(p, "%query%", query ? *query : std::string());
    return p;
}

bool media_kind(const net::LinkUrl& url) {
    return url.classify(crawl::media_type_patterns(), true) == crawl::kMediaKind;
}

// Walks the link's context records of the given type in order and answers t at the first one whose
// text contains p, otherwise f. The callback answers false once a record matches. Each record it
// inspects goes to the text dump.
uint8_t text_condition(int32_t type, const crawl::CrawlPage& link, std::string_view p, uint8_t t,
                       uint8_t f) {
    uint8_t result = f;
    crawl::for_each_record(link.link_context, [&](const crawl::ContextRecord& r) {
        if (r.type != type) return true;
        const std::string text = crawl::record_text(r);
        trace_text_dump(text.c_str());
        if (!contains(text, p)) return true;
        result = t;
        return false;
    });
    return result;
}

// Bytes below 0x20 and DEL count as control bytes, and bytes above 0x7F pass.
bool has_control(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

// An address a rule makes from what a page wrote. Refused, so that the
// link keeps its address and the rule fails, when a control character in
// it would reach the lines of the request sent for it or the files it is
// written to, and when it would be sent as a POST: only a profile's own
// request template may make one, or a page would choose the host, target
// and body of what the program posts.
bool set_rule_address(crawl::CrawlPage& link, std::string_view text) {
    // The text is checked before it is parsed. Then the sent form and the raw form that come from
    // parsing are checked as well.
    if (has_control(text)) return false;
    const net::LinkUrl url(text);
    const std::string sent(url.text().View());
    if (has_control(sent) || has_control(url.raw_text(true).View())) return false;
    // The address is refused when it contains "/POST " or when net::is_post reports the sent form
    // as a POST.
    if (url.address().View().find("/POST ") != std::string_view::npos || net::is_post(sent))
        return false;
    link.url = url;
    return true;
}

uint8_t link_redirect(crawl::CrawlPage& link, std::string_view p, uint8_t t, uint8_t f) {
    const std::string address = link.Address_Text();
    const std::size_t at = address.find(p);
    if (at == std::string::npos) return f;
    std::string target = address.substr(at + p.size());
    target = target.substr(0, target.find_first_of("\"&>"));
    return set_rule_address(link, target) ? t : f;
}

uint8_t name_from_parent(crawl::CrawlPage& link, uint8_t t, uint8_t f) {
    std::string kept;
    // The walk never stops early, so the last page record gives the name. An empty name leaves the
    // link unchanged and answers f.
    crawl::for_each_record(link.link_context, [&](const crawl::ContextRecord& r) {
        if (r.type == crawl::kRecordPage) {
            crawl::CrawlPage parent;
            crawl::record_page(r, parent);
            kept = parent.name.View();
        }
        return true;
    });
    if (kept.empty()) return f;
    link.name = kept.c_str();
    return t;
}

uint8_t parent_link_url(crawl::CrawlPage& link, uint8_t t, uint8_t f) {
    std::string kept;
    // As with names, the last anchor record wins. Its address must still pass set_rule_address.
    crawl::for_each_record(link.link_context, [&](const crawl::ContextRecord& r) {
        if (r.type == crawl::kRecordAnchor) {
            crawl::CrawlPage anchor;
            crawl::record_page(r, anchor);
            kept = anchor.Address_Text();
        }
        return true;
    });
    return !kept.empty() && set_rule_address(link, kept) ? t : f;
}

uint8_t parent_link_contains(const crawl::CrawlPage& link, std::string_view p, uint8_t t,
                             uint8_t f) {
    uint8_t result = f;
    crawl::for_each_record(link.link_context, [&](const crawl::ContextRecord& r) {
        if (r.type != crawl::kRecordAnchor) return true;
        crawl::CrawlPage anchor;
        crawl::record_page(r, anchor);
        if (contains(anchor.Address_Text(), p) || contains(anchor.name.View(), p)) result = t;
        // Only the first anchor record is tested: the callback stops after it whether it matched
        // or not.
        return false;
    });
    return result;
}

void file_name_to_name(crawl::CrawlPage& link) {
    // Only a link whose url is a media file is renamed. It takes the file name of its name when
    // the name, read as an address, is itself a media file, and the file name of its url
    // otherwise.
    if (!media_kind(link.url)) return;
    const net::LinkUrl named(link.name.View());
    link.name = media_kind(named) ? named.file_name() : link.url.file_name();
}

bool identify_image(crawl::CrawlPage& link) {
    const net::HttpConnection* c = net::http_is_live(link.connection);
    // Needs a live connection with stored response bytes; anything less answers false.
    if (c == nullptr || c->response.empty() || c->stored <= 0) return false;
    // The header search reads a terminated text.
    const std::string data(c->response.data(),
                           std::min(c->response.size(), static_cast<std::size_t>(c->stored)));
    int32_t content_length = 0;
    const char* body = crawl::Header_Content_Length(data.c_str(), content_length);
    // The body starts where the header search's returned pointer lies in the copy.
    const auto offset = static_cast<std::size_t>(body - data.c_str());
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data()) + offset;
    const auto length = static_cast<int32_t>(data.size() - offset);
    // The size record is added only when bytes were received. An image whose size cannot be read
    // then fails the whole rule.
    if (c->received != 0) {
        int32_t width = 0;
        int32_t height = 0;
        if (!crawl::tImageUtil::Image_Size(bytes, length, width, height)) return false;
        const int32_t received = c->received;
        crawl::append_record(link.link_context, crawl::kRecordImage, [&](core::ByteBuffer& b) {
            b.Write_Int(width);
            b.Write_Int(height);
            b.Write_Int(received);
        });
    }
    if (media_kind(link.url)) {
        link.name = link.url.file_name();
        return true;
    }
    // The counter advances for every such image. With counter 7, a JPEG body is named "7.jpg" and
    // an unknown kind is named "7.***".
    std::string name = std::to_string(image_counter()++);
    switch (crawl::Image_Kind(bytes, static_cast<std::size_t>(length))) {
        case crawl::kImageJpeg:
            name += ".jpg";
            break;
        case crawl::kImageGif:
            name += ".gif";
            break;
        default:
            name += ".***";
    }
    link.name = name.c_str();
    return true;
}

// The bit itself: negation does not reach these conditions.
uint8_t flag_bit(const crawl::CrawlPage& link, uint32_t bit) {
    return (link.link_flags & bit) != 0 ? 1 : 0;
}

}  // namespace

// Nothing shown resets it, so the numbers run on across every search in the run.
int32_t& image_counter() {
    static int32_t counter = 0;
    return counter;
}

bool is_media_link(const crawl::CrawlPage& link) {
    return media_kind(link.url) || media_kind(net::LinkUrl(link.name.View()));
}

void append_profile_record(crawl::CrawlPage& page, const EngineProfile& profile) {
    const auto& list = profile_list();
    int32_t position = -1;
    // Compares by address over the whole list. A profile not in the list gives position -1, and
    // profile_of maps that to null.
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == &profile) position = static_cast<int32_t>(i);
    }
    crawl::append_record(page.link_context, crawl::kRecordProfile,
                         [position](core::ByteBuffer& b) { b.Write_Int(position); });
}

EngineProfile* profile_of(const crawl::CrawlPage& page) {
    int32_t position = -1;
    crawl::for_each_record(page.link_context, [&](const crawl::ContextRecord& r) {
        if (r.type != crawl::kRecordProfile) return true;
        // Only the first profile record is read. Its first four bytes are copied as an int32_t,
        // and a shorter payload leaves -1.
        if (r.length >= 4) std::memcpy(&position, r.payload, 4);
        return false;
    });
    const auto& list = profile_list();
    if (position < 0 || static_cast<std::size_t>(position) >= list.size()) return nullptr;
    return list[static_cast<std::size_t>(position)].get();
}

uint8_t evaluate_rule(SearchRule& rule, crawl::CrawlPage& link) {
    const std::string p = expand_parameter(rule, link);
    // The expanded parameter is stored in the rule before the branch, for every condition,
    // including those that ignore it.
    rule.working_parameter = p.c_str();
    const uint8_t t = rule.result_if_true;
    const uint8_t f = rule.result_if_false;
    switch (rule.condition) {
        case eTextPrecedes:
            return text_condition(crawl::kRecordBefore, link, p, t, f);
        case eTextAfter:
            return text_condition(crawl::kRecordAfter, link, p, t, f);
        case eLinkIfContains:
            return contains(link.Address_Text(), p) || contains(link.name.View(), p) ? t : f;
        case eLinkRedir:
            return link_redirect(link, p, t, f);
        case eNameEquals:
            // An empty parameter matches every name, and the comparison ignores ASCII case.
            return p.empty() || strcasecmp(link.name.Text(), p.c_str()) == 0 ? t : f;
        case eNameContains:
            return p.empty() || contains(link.name.View(), p) ? t : f;
        case eNameFromParent:
            return name_from_parent(link, t, f);
        case ePLinkUrl:
            return parent_link_url(link, t, f);
        case ePLinkContains:
            return parent_link_contains(link, p, t, f);
        case eTableDepth:
            return flag_bit(link, crawl::kLinkInTableRow);
        case eBulletList:
            return flag_bit(link, crawl::kLinkInListItem);
        case eIsType:
            return is_media_link(link) ? t : f;
        case eIsLink:
            return link.url.classify() == net::kLinkPage ? t : f;
        case eGotLink: {
            // The owner gets a copy flagged kLinkAddedByOwner and the link itself is left
            // unchanged; eExternal later tests that flag. The answer is t even when there is no
            // owner.
            crawl::CrawlPage copy(link);
            copy.link_flags |= crawl::kLinkAddedByOwner;
            crawl::CrawlOwner* owner = crawl::CrawlClass::instance().Owner();
            if (owner != nullptr) owner->Link_Found(copy);
            return t;
        }
        case eExternal:
            return flag_bit(link, crawl::kLinkAddedByOwner);
        case eFileNameToName:
            file_name_to_name(link);
            return t;
        case eIdentifyImage:
            return identify_image(link) ? t : f;
        case eRequestPart:
            // This changes the caller's link itself before it is queued, unlike eRequest.
            link.link_flags |= crawl::kLinkFetchStart;
            crawl::CrawlClass::instance().Add_Link(link);
            return t;
        case eRequest:
            crawl::CrawlClass::instance().Add_Link(link);
            return t;
        // Reads leading digits only: "12abc" gives 12, and empty or non-digit text gives 0, which
        // matches links at depth 0.
        case eIsTraverseDepth: {
            int32_t depth = 0;
            for (char ch : p) {
                if (std::isdigit(static_cast<unsigned char>(ch)) == 0) break;
                depth = depth * 10 + (ch - '0');
                // Stopping past 100000000 keeps depth * 10 + 9 below the int32_t limit on the next
                // step.
                if (depth > 100000000) break;  // no crawl is that deep
            }
            return depth == link.depth ? t : f;
        }
        case eTrue:
            return t;
        case eFalse:
        default:  // no condition (22) or an unknown one
            return f;
    }
}

// Each pass of the outer loop is one level. The rules of the profile, stage and level are taken in
// table order, and each level adds one line of the form "True = rule | False = rule" to the trace.
// " & " is written before a rule that follows a joined rule.
bool apply_stage(crawl::CrawlPage& link, const core::t_string& profile_name, int32_t stage,
                 std::string& trace, int& last_level) {
    trace.clear();
    std::vector<SearchRule>& table = rule_table();
    int level = 0;
    bool pass = false;
    for (;;) {
        int taken = 0;
        pass = false;
        int chain_length = 0;
        bool chain_good = true;
        for (SearchRule& rule : table) {
            const bool takes_part =
                rule.stage == stage && rule.level == level && rule.engine == profile_name;
            if (!takes_part) {
                // A rule of another profile, stage or level between chain members closes the open
                // chain, which passes when every member so far passed.
                if (chain_length > 0) {
                    chain_length = 0;
                    if (chain_good) pass = true;
                }
                continue;
            }
            uint8_t result = 0;
            // Once a member of a chain has failed, the remaining members are neither evaluated nor
            // traced. They keep result 0 but still count in taken.
            if (chain_length == 0 || chain_good) {
                if (taken != 0) trace += chain_length != 0 ? " & " : " | ";
                result = evaluate_rule(rule, link);
                trace += result != 0 ? "True" : "False";
                trace += " = ";
                trace += rule.rule_text.View();
            }
            if (rule.and_next) {
                if (chain_length == 0) chain_good = true;
                ++chain_length;
                if (result == 0) chain_good = false;
            } else if (chain_length > 0) {
                chain_length = 0;
                if (chain_good && result != 0) pass = true;
            } else if (result != 0) {
                pass = true;
            }
            ++taken;
        }
        // A chain still open at the end of the table closes there.
        if (chain_length > 0 && chain_good) pass = true;
        // An empty level above 0 counts as passing and ends the loop. With passing rules at levels
        // 0 and 1, levels 0, 1 and 2 are tried, the answer is true and last_level is 2.
        if (level > 0 && taken == 0) pass = true;
        trace += '\n';
        ++level;
        // Level 0 with no rules leaves pass false, so a stage without rules rejects.
        if (!pass || taken == 0) break;
    }
    last_level = level - 1;
    return pass;
}

bool apply_stage(crawl::CrawlPage& link, const core::t_string& profile_name, int32_t stage) {
    std::string trace;
    int last_level = 0;
    const bool pass = apply_stage(link, profile_name, stage, trace, last_level);
    // The trace text is always built, but it is written only while the trace switch is on.
    if (trace_on()) {
        trace_stage_entry(stage, pass, link.depth, link.name.Text(), link.Address_Text().c_str(),
                          last_level, trace.c_str());
    }
    return pass;
}

}  // namespace rules
