/*
 * Walks the found-files store record by record, filters by text through the crawl's matcher, loads
 * each record as a page and passes the caller a row built from it.
 */
#include "app/found_file_rows.h"

#include "core/flat_file.h"
#include "crawl/crawl_page.h"
#include "crawl/found_files.h"

namespace app {

bool for_each_found_file(const std::string& text,
                         const std::function<void(const FoundFileRow& row)>& visit) {
    core::FlatFile* store = crawl::Found_Files();
    if (store == nullptr) return false;
    for (core::FlatHandle h = store->First(); !h.Is_Null(); h = store->Next(h)) {
        if (!text.empty() && !crawl::Found_File_Matches(h, text)) continue;
        crawl::CrawlPage page;
        // Records whose page fails to load are skipped without notice.
        if (!crawl::Load_Found_File(h, page)) continue;
        visit({std::string(store->Key(h)), page.Address_Text(),
               std::string(page.source.raw_text(true).View()), store->Time_Stamp(h)});
    }
    return true;
}

}  // namespace app
