// Link verification: every marked file link and URL link of a list of
// nodes is probed with a HEAD request through the crawl session, and the
// outcome is written into the node's status. Nothing found on a probed
// page is harvested, reported or followed. The job ends when the client
// has no connection left, not when the crawl finishes.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "crawl/crawl_owner.h"
#include "crawl/crawl_page.h"
#include "project/project_node.h"

namespace app {

inline constexpr uint16_t kStatusChecking = 0x2000;
inline constexpr uint16_t kStatusAnswered = 4;
inline constexpr uint16_t kStatusFailed = 8;
inline constexpr int kVerifyConnections = 20;
inline constexpr int32_t kVerifyDepth = 2;

class VerifyOwner : public crawl::CrawlOwner, public project::TreeObserver {
  public:
    uint32_t Page_Arrived(const crawl::CrawlPage& page) override;
    void Page_Failed(const crawl::CrawlPage& page) override;
    bool Follow_Link(const crawl::CrawlPage& link) override;
    int Max_Connections() override;
    bool Wants_Link_Context() override { return false; }

    // A probe page names its node by a number of four bytes (a pointer does
    // not fit); the number indexes this table, whose entry is cleared when
    // the node leaves the tree, so a late answer never reaches a freed node.
    uint32_t remember(project::ProjectNode* node);
    // A further node for the probe of an earlier one (the same address).
    void share(uint32_t index, project::ProjectNode* node);
    const std::vector<project::ProjectNode*>* nodes_of(const crawl::CrawlPage& page) const;
    void forget_all();
    // The outcome flags of the client for the probe that settled the node
    // (time-out, moved, no host ...); 0 when it was not probed.
    uint16_t outcome(const project::ProjectNode& node) const;

    void about_to_remove(project::ProjectNode* parent, int first, int last) override;
    void about_to_reset() override;

  private:
    void settle(const crawl::CrawlPage& page, uint16_t status);

    std::vector<std::vector<project::ProjectNode*>> nodes_;
    std::unordered_map<const project::ProjectNode*, uint16_t> outcomes_;
    bool observing_ = false;
};

VerifyOwner& verify_owner();

// Probes every marked file link and URL link from first through its
// following siblings. A node whose address another node of the job already
// has shares that node's probe and its outcome. The number of probes queued.
int verify_links(project::ProjectNode* first);

// The word for a node after a verify job (link_status_word of its status
// and of what the client saw of its probe).
const char* verified_word(const project::ProjectNode& node);

}  // namespace app
