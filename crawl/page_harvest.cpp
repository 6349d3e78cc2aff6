#include "crawl/page_harvest.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/log.h"
#include "crawl/ignore_store.h"
#include "html/entities.h"
#include "html/html_tokenizer.h"
#include "html/tag_table.h"
#include "net/post_address.h"
#include "net/uri_reference.h"

namespace crawl {

namespace {

// Rows of tables, or items of lists, as HTML closes them: a new row ends the
// open row of its table and the end of a table ends its rows (likewise items
// and lists), so pages that leave out "</tr>" or "</li>" do not mark every
// later link; a stray end tag closes nothing. One level per open table or
// list, set while a row or item of it is open; rows and items outside any
// get a level of their own.
struct OpenParts {
    std::vector<bool> levels;
    int open = 0;  // levels with a row or item open
};

void open_container(OpenParts& parts) {
    parts.levels.push_back(false);
}

void close_container(OpenParts& parts) {
    if (parts.levels.empty()) return;
    if (parts.levels.back()) --parts.open;
    parts.levels.pop_back();
}

void open_part(OpenParts& parts) {
    if (parts.levels.empty()) open_container(parts);
    if (!parts.levels.back()) {
        parts.levels.back() = true;
        ++parts.open;
    }
}

void close_part(OpenParts& parts) {
    if (parts.levels.empty() || !parts.levels.back()) return;
    parts.levels.back() = false;
    --parts.open;
}

void container_tag(OpenParts& parts, bool closing) {
    if (closing) {
        close_container(parts);
    } else {
        open_container(parts);
    }
}

void part_tag(OpenParts& parts, bool closing) {
    if (closing) {
        close_part(parts);
    } else {
        open_part(parts);
    }
}

struct HarvestState {
    // What the page's relative links resolve against: the page's own
    // address, or its first <base href>.
    net::LinkUrl base;
    std::string base_text;  // net::link_base of base
    bool base_set = false;
    int32_t harvested = 0;  // links written to the stream
    bool with_context = true;
    // Links without context go here instead of the stream when given.
    std::vector<CrawlPage>* links = nullptr;
    SeenLinks* seen = nullptr;  // links handed on before are left out
    std::string preceding;
    OpenParts rows;
    OpenParts items;
    bool in_page_anchor = false;
    CrawlPage last_anchor;
};

// The text tokens of an anchor, read ahead and then left for the main walk
// to see again as ordinary text.
std::string anchor_name(html::HtmlTokenizer& tokenizer) {
    std::string name;
    const int32_t start = tokenizer.position();
    for (int n = 0; n < kAnchorLookAhead; ++n) {
        const bool known = tokenizer.next();
        if (tokenizer.at_end()) break;
        if (!known) continue;
        const int32_t id = tokenizer.tag_id();
        if (id == html::kTagA) break;  // its closing, or the next anchor
        if (id == html::kTagText && name.size() < kMaxPrecedingText) {
            name += tokenizer.token_view();
        }
    }
    tokenizer.seek(start);
    return name;
}

// A link's address as a browser reads it: blanks and control characters
// around it go, and tabs and line breaks inside it (pages wrap long
// addresses). One with another control character inside is refused
// (empty): it would reach the request line and the project file, where a
// page could add header lines or end a record.
std::string usable_address(std::string_view address) {
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    while (!address.empty() && blank(address.front())) address.remove_prefix(1);
    while (!address.empty() && blank(address.back())) address.remove_suffix(1);
    auto plain = [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x20 && byte != 0x7F;
    };
    // Nearly every address is plain: taken whole.
    if (std::all_of(address.begin(), address.end(), plain)) return std::string(address);
    std::string out;
    out.reserve(address.size());
    for (char c : address) {
        if (c == '\t' || c == '\n' || c == '\r') continue;
        if (!plain(c)) return {};
        out += c;
    }
    return out;
}

// A link of a scheme the program does not fetch (javascript:, mailto:,
// data:, tel:, ftp: ...): never made into an http address of the page's
// site.
bool fetched_scheme(std::string_view address) {
    const std::string_view scheme = net::uri_scheme(address);
    return scheme.empty() || net::is_web_scheme(scheme);
}

// The first <base href> that names a web address sets the base of the
// links after it, as browsers read it.
void take_base(html::HtmlTokenizer& tokenizer, HarvestState& st) {
    core::t_string value;
    if (st.base_set || !tokenizer.attribute("HREF", value)) return;
    st.base_set = true;
    const std::string href = usable_address(value.View());
    if (href.empty() || !fetched_scheme(href)) return;
    const core::t_string absolute = net::resolve_from(st.base_text, href);
    if (absolute.Empty()) return;
    st.base.set(absolute.View());
    st.base_text = net::link_base(st.base);
}

void harvest(const CrawlPage& page, core::ByteBuffer& stream, HarvestState& st,
             std::string_view address, int32_t id, const std::string& link_name,
             CrawlOwner* skipped_to) {
    // What a link inherits of its page; its own texts are set below, so the
    // page's are not copied first.
    CrawlPage link;
    link.link_context = page.link_context;
    link.redirects = page.redirects;
    link.created = page.created;
    link.source = page.url;
    link.name.Assign(std::string_view(link_name));
    link.tag = id;
    if (!fetched_scheme(address)) {
        if (skipped_to != nullptr) {
            link.url.set(address);
            skipped_to->Link_Skipped(link, st.harvested);
        }
        return;
    }
    link.url.set(net::resolve_from(st.base_text, address).View());
    // "http://" alone, or "http:///x": a web address without a host is
    // nothing a browser follows.
    if (!link.url.scheme().empty() && link.url.host().Empty()) return;
    // Only engine profiles may send a POST: a page cannot make us send one.
    if (net::is_post(link.url.address().View())) return;
    link.depth = page.depth + 1;
    if (st.with_context) append_page_record(link.link_context, kRecordPage, page);
    link.link_flags = page.link_flags & ~kLinkAddedByOwner;
    if (st.rows.open != 0) link.link_flags |= kLinkInTableRow;
    if (st.items.open != 0) link.link_flags |= kLinkInListItem;
    if (id == html::kTagIMG && st.in_page_anchor && st.with_context) {
        append_page_record(link.link_context, kRecordAnchor, st.last_anchor);
    }
    if (st.seen != nullptr && !st.seen->first_time(link)) return;
    ++st.harvested;
    // Only an image's context names the anchor it stands in.
    if (st.with_context && link.url.classify() == net::kLinkPage) {
        st.last_anchor = link;
        st.in_page_anchor = true;
    }
    if (st.links != nullptr) {
        st.links->push_back(std::move(link));
        return;
    }
    append_text_record(stream, kRecordBefore, st.preceding);
    append_page_record(stream, kRecordAnchor, link);
    st.preceding.clear();
}

std::string file_name_or_no_title(const std::string& address) {
    core::t_string name = net::LinkUrl(address).file_name();
    return name.Empty() ? std::string(kNoTitle) : std::string(name.View());
}

// The harvested links in page order, each with the text before it: read
// back from the stream, or taken from a list of links without context.
class StreamLinks {
  public:
    explicit StreamLinks(core::ByteBuffer& stream) : stream_(stream) { stream_.Set_Read_Pos(0); }

    // One (text, link) pair of the stream; false when the stream is spent.
    // The stream's contents end at its write position (it is made with room).
    bool next(std::string& text, CrawlPage& link) {
        bool got_link = false;
        const int32_t end = stream_.Write_Pos();
        while (!got_link && stream_.Read_Pos() <= end - 8) {
            const int32_t type = stream_.Read_Int();
            const int32_t length = stream_.Read_Int();
            const int32_t start = stream_.Read_Pos();
            if (length < 0 || length > end - start) {
                stream_.Set_Read_Pos(end);
                return false;
            }
            if (type == kRecordBefore) {
                text = stream_.Read_Text();
            } else if (type == kRecordAnchor) {
                read_page(stream_, link);
                got_link = true;
            }
            stream_.Set_Read_Pos(start + length);
        }
        return got_link;
    }

    bool spent() const { return stream_.Read_Pos() > stream_.Write_Pos() - 8; }

  private:
    core::ByteBuffer& stream_;
};

class ListedLinks {
  public:
    explicit ListedLinks(std::vector<CrawlPage>& links) : links_(links) {}

    bool next(std::string& text, CrawlPage& link) {
        if (spent()) return false;
        text.clear();
        link = std::move(links_[next_++]);
        return true;
    }

    bool spent() const { return next_ >= links_.size(); }

  private:
    std::vector<CrawlPage>& links_;
    std::size_t next_ = 0;
};

// Group_Continues for a link, with the texts around it when the owner wants
// them: true when the link is absorbed into the current link's group.
bool offer(CrawlOwner* owner, const CrawlPage& link, const std::string& before,
           const std::string& after) {
    if (!owner->Wants_Link_Context()) return owner->Group_Continues(link);
    CrawlPage offered(link);
    append_text_record(offered.link_context, kRecordBefore, before);
    append_text_record(offered.link_context, kRecordAfter, after);
    return owner->Group_Continues(offered);
}

void dispatch(CrawlOwner* owner, FollowTarget* follow, CrawlPage& link, const std::string& before,
              const std::string& after, uint32_t bits) {
    if (owner->Wants_Link_Context()) {
        append_text_record(link.link_context, kRecordBefore, before);
        append_text_record(link.link_context, kRecordAfter, after);
    }
    if ((bits & kDispatchReport) != 0) owner->Link_Found(link);
    if ((bits & kDispatchFollow) != 0 && link.url.classify() == net::kLinkPage) {
        const bool in_scope = follow != nullptr && follow->In_Scope(link);
        const bool wanted = owner->Follow_Link(link);
        if (in_scope && wanted && !link.url.has_anchor()) follow->Start_Fetch(link);
        if (!in_scope && wanted && follow != nullptr) owner->Page_Skipped(link, SkipReason::kScope);
    }
}

template <class Links>
bool dispatch_links(CrawlOwner* owner, Links links, uint32_t bits, FollowTarget* follow) {
    std::string before;
    std::string after;
    std::string text;
    CrawlPage current;
    bool have_current = false;
    bool current_wanted = false;  // its group answer was false: it is reported
    while (links.next(text, current)) {
        before += text;
        have_current = true;
        current_wanted = !owner->Group_Continues(current);
        if (current_wanted || links.spent()) break;
    }
    if (!have_current) return true;

    CrawlPage link;
    while (!links.spent()) {
        bool read_any = false;
        bool link_wanted = false;
        // The link moved on below is filled anew here.
        while (links.next(text, link)) {  // NOLINT(bugprone-use-after-move)
            read_any = true;
            after += text;
            link_wanted = !offer(owner, link, before, after);
            if (link_wanted) break;
        }
        if (current_wanted) dispatch(owner, follow, current, before, after, bits);
        before = after;
        after.clear();
        if (!read_any) {
            current_wanted = false;
            break;
        }
        current = std::move(link);
        current_wanted = link_wanted;
    }
    // Each link's own preceding text reaches the owner's group answer with
    // the link after it (that answer comes before the link is dispatched).
    // The last link has none after it: it is offered once more with its own
    // texts, or a page gate would judge it by the text before the link
    // before it (and take a link after its end, or miss a last link right
    // after its start).
    if (current_wanted) current_wanted = !offer(owner, current, before, after);
    if (current_wanted) dispatch(owner, follow, current, before, after, bits);
    return true;
}

bool process_page(const CrawlPage& page, core::ByteBuffer& stream, std::vector<CrawlPage>* links,
                  html::HtmlTokenizer& tokenizer, int64_t body_length, bool with_context,
                  CrawlOwner* skipped_to, SeenLinks* seen) {
    if (body_length > page_limit()) {
        const std::string address = page.Address_Text();
        const std::string source(page.source.raw_text(true).View());
        const auto size = static_cast<int32_t>(std::min<int64_t>(body_length, INT32_MAX));
        core::log_message("File Ignored, Too Large.\nLink<%s>\nSrc<%s>\nSize<%d>\n",
                          address.c_str(), source.c_str(), size);
        ignore_page(address, size);
        if (skipped_to != nullptr) skipped_to->Page_Skipped(page, SkipReason::kTooLarge);
        return false;
    }
    HarvestState st;
    st.base = page.url;
    st.base_text = net::link_base(st.base);
    st.with_context = with_context;
    st.links = links;
    st.seen = seen;
    std::string link_name;
    bool known = true;
    while (!tokenizer.at_end()) {
        std::string address;
        const int32_t id = tokenizer.tag_id();
        const bool closing = tokenizer.is_closing();
        core::t_string value;
        if (known) {
            switch (id) {
                case html::kTagText:
                    if (st.with_context && st.preceding.size() < kMaxPrecedingText) {
                        st.preceding += tokenizer.token_view();
                    }
                    break;
                case html::kTagTABLE:
                    container_tag(st.rows, closing);
                    break;
                case html::kTagTR:
                    part_tag(st.rows, closing);
                    break;
                case html::kTagUL:
                case html::kTagOL:
                case html::kTagDIR:
                case html::kTagMENU:
                    container_tag(st.items, closing);
                    break;
                case html::kTagLI:
                    part_tag(st.items, closing);
                    break;
                case html::kTagA:
                    if (closing) {
                        st.in_page_anchor = false;
                    } else {
                        if (tokenizer.attribute("HREF", value)) address = value.View();
                        link_name = html::reference_decoded(anchor_name(tokenizer),
                                                            html::ReferencePlace::kText);
                        if (link_name.empty()) link_name = kNoTitle;
                    }
                    break;
                case html::kTagIMG:
                    if (!closing && tokenizer.attribute("SRC", value)) {
                        address = value.View();
                        core::t_string alt;
                        if (tokenizer.attribute("ALT", alt)) {
                            link_name = alt.View();
                        } else {
                            link_name = net::LinkUrl(address).file_name().View();
                        }
                    }
                    break;
                case html::kTagBASE:
                    if (!closing) take_base(tokenizer, st);
                    break;
                case html::kTagFRAME:
                    if (!closing && tokenizer.attribute("SRC", value)) {
                        address = value.View();
                        link_name = file_name_or_no_title(address);
                    }
                    break;
                default:
                    break;
            }
        }
        const std::string usable = usable_address(address);
        if (!usable.empty()) harvest(page, stream, st, usable, id, link_name, skipped_to);
        known = tokenizer.next();
    }
    return true;
}

}  // namespace

bool SeenLinks::first_time(const CrawlPage& link) {
    // How the link would be dispatched and fetched is part of what was seen.
    std::string key = link.Address_Text();
    key += '\0';
    key += std::to_string(bits);
    key += '/';
    key += std::to_string(link.link_flags & (kLinkFetchStart | kLinkProbeHead));
    auto [it, added] = depths.try_emplace(std::move(key), link.depth);
    if (added) return true;
    if (link.depth >= it->second) return false;
    it->second = link.depth;
    return true;
}

bool Process_Page(const CrawlPage& page, core::ByteBuffer& stream, html::HtmlTokenizer& tokenizer,
                  int64_t body_length, bool with_context, CrawlOwner* skipped_to, SeenLinks* seen) {
    return process_page(page, stream, nullptr, tokenizer, body_length, with_context, skipped_to,
                        seen);
}

bool Process_Page(const CrawlPage& page, std::vector<CrawlPage>& links,
                  html::HtmlTokenizer& tokenizer, int64_t body_length, CrawlOwner* skipped_to,
                  SeenLinks* seen) {
    core::ByteBuffer unused;
    return process_page(page, unused, &links, tokenizer, body_length, false, skipped_to, seen);
}

bool Dispatch_Links(CrawlOwner* owner, core::ByteBuffer& stream, uint32_t bits,
                    FollowTarget* follow) {
    if (owner == nullptr) return true;
    return dispatch_links(owner, StreamLinks(stream), bits, follow);
}

bool Dispatch_Links(CrawlOwner* owner, std::vector<CrawlPage>& links, uint32_t bits,
                    FollowTarget* follow) {
    if (owner == nullptr) return true;
    return dispatch_links(owner, ListedLinks(links), bits, follow);
}

bool harvest_body(const CrawlPage& page, std::string_view body, CrawlOwner* owner, uint32_t bits,
                  FollowTarget* follow, int64_t whole_length, SeenLinks* seen) {
    html::HtmlTokenizer tokenizer;
    const auto length = std::max(static_cast<int64_t>(body.size()), whole_length);
    if (length <= page_limit()) tokenizer.set_text(body);
    if (owner != nullptr && !owner->Wants_Link_Context()) {
        std::vector<CrawlPage> links;
        if (seen != nullptr) seen->bits = bits;
        if (!Process_Page(page, links, tokenizer, length, owner, seen)) return false;
        return Dispatch_Links(owner, links, bits, follow);
    }
    core::ByteBuffer stream(kHarvestStreamStep, kHarvestStreamStep);
    if (!Process_Page(page, stream, tokenizer, length, true, owner)) return false;
    return Dispatch_Links(owner, stream, bits, follow);
}

}  // namespace crawl
