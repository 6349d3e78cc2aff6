/*
 * Prepares the demo search. prepare starts the site on a free port, points the Demo profile's
 * request at that port and leaves Demo alone selected, saving each profile's flag. The destructor
 * puts the flags back by position, then stops the site.
 */
#include "app/demo_search.h"

#include <optional>

#include "app/search_control.h"
#include "rules/engine_profile.h"

namespace app {

DemoSearch::~DemoSearch() {
    auto& profiles = rules::profile_list();
    for (std::size_t i = 0; i < selection_.size() && i < profiles.size(); ++i) {
        profiles[i]->selected = selection_[i];
    }
    site_.stop();
}

bool DemoSearch::prepare(const std::string& title, std::string& error) {
    rules::EngineProfile* demo = rules::find_profile("Demo");
    if (demo == nullptr) {
        error = "engines.dat has no Demo profile";
        return false;
    }
    // Started before any profile is touched, so a failure leaves every profile as it was.
    if (!site_.start(load_demo_catalogue(kDemoCatalogue), 0, error)) return false;
    // The profile names the site's usual port; the site runs on a free one.
    std::string request(demo->request.View());
    const std::string usual = "127.0.0.1:" + std::to_string(kDemoPort);
    const std::string actual = "127.0.0.1:" + std::to_string(site_.port());
    for (std::size_t at = request.find(usual); at != std::string::npos;
         at = request.find(usual, at + actual.size())) {
        request.replace(at, usual.size(), actual);
    }
    demo->request = request.c_str();
    for (auto& p : rules::profile_list()) {
        selection_.push_back(p->selected);
        p->selected = p.get() == demo;
    }
    set_search_text(title, std::nullopt, std::nullopt);
    return true;
}

}  // namespace app
