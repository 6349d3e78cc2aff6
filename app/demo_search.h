// The demo search: the bundled demo site served on a free port of
// 127.0.0.1, the Demo profile pointed at it and alone selected, and the
// search text set. The user's selection comes back when it ends, for the
// demo's choices are not the user's.
#pragma once

#include <string>
#include <vector>

#include "app/demo_site.h"

namespace app {

inline constexpr const char* kDemoTitle = "rock OR harbour";

class DemoSearch {
  public:
    DemoSearch() = default;
    DemoSearch(const DemoSearch&) = delete;
    DemoSearch& operator=(const DemoSearch&) = delete;
    ~DemoSearch();

    // Serves the site and prepares the search; false with a one-line reason.
    // Then the Search button runs the demo.
    bool prepare(const std::string& title, std::string& error);

    const DemoSite& site() const { return site_; }

  private:
    DemoSite site_;
    std::vector<bool> selection_;
};

}  // namespace app
