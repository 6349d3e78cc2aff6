// The commands of the command line, one file each.
#pragma once

#include "cli/cli.h"

namespace cli {

int run_demo(Invocation& call);
int run_download(Invocation& call);
int run_engines(Invocation& call);
int run_fetch(Invocation& call);
int run_files(Invocation& call);
int run_links(Invocation& call);
int run_pack(Invocation& call);
int run_project(Invocation& call);
int run_refresh(Invocation& call);
int run_search(Invocation& call);
int run_spider(Invocation& call);
int run_tree(Invocation& call);
int run_verify(Invocation& call);

}  // namespace cli
