// Profile files are written by hand and shared between users, and
// custom.dat is rewritten at every close.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/log.h"
#include "fuzz/profile_file_round_trip.h"
#include "fuzz/scratch_dir.h"
#include "platform/notifier.h"
#include "rules/engine_profile.h"
#include "rules/rule_trace.h"
#include "rules/search_rule.h"

namespace {

class Quiet : public platform::Notifier {
  public:
    void show(const char*, const char*) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Quiet quiet;
    platform::set_notifier(&quiet);
    core::set_logging_off(true);
    fuzz::enter_scratch_dir();
    // The input is split in two at the first 0xFF byte: engines.dat, custom.dat.
    std::string all(reinterpret_cast<const char*>(data), size);
    std::size_t cut = all.find('\xff');
    std::string engines = all.substr(0, cut);
    std::string custom = cut == std::string::npos ? std::string() : all.substr(cut + 1);
    fuzz::write_input(rules::kEnginesFile, engines.data(), engines.size());
    fuzz::write_input(rules::kCustomFile, custom.data(), custom.size());
    rules::load_engine_profiles(std::string("X0X"));
    for (const auto& p : rules::profile_list()) {
        if (p->name.Length() > 19968) __builtin_trap();
    }
    rules::save_custom_profiles();
    rules::release_profiles();
    rules::release_rule_table();

    // Saving and reading back changes nothing.
    fuzz::write_input(rules::kCustomFile, custom.data(), custom.size());
    const std::string difference = fuzz::profile_round_trip_difference("X0X");
    if (!difference.empty()) {
        std::fprintf(stderr, "%s\n", difference.c_str());
        std::abort();
    }
    return 0;
}
