/*
 * Maps job kinds to their numbers and message names through one table. kNone is not in it, so a
 * number no kind has, and 0 itself, gives kNone, and kNone's name falls through to "none". A
 * kind's number is its enum value, so the table's order does not matter.
 */
#include "app/job_kind.h"

namespace app {

namespace {

struct KindName {
    JobKind kind;
    const char* name;
};

constexpr KindName kKinds[] = {
    {JobKind::kSearch, "search"},
    {JobKind::kSpider, "spider"},
    {JobKind::kVerify, "verify"},
    {JobKind::kQueueFresh, "download queue"},
    {JobKind::kRefresh, "refresh"},
    {JobKind::kDownload, "download"},
    {JobKind::kSpiderMarked, "spider from marked links"},
    {JobKind::kVerifyFiles, "verify found files"},
    {JobKind::kDownloadFiles, "download found files"},
    {JobKind::kQuiet, "quiet download queue"},
};

}  // namespace

JobKind job_kind_of(int number) {
    for (const KindName& k : kKinds) {
        if (job_number(k.kind) == number) return k.kind;
    }
    return JobKind::kNone;
}

const char* job_name(JobKind kind) {
    for (const KindName& k : kKinds) {
        if (k.kind == kind) return k.name;
    }
    return "none";
}

}  // namespace app
