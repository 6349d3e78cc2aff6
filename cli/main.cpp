#include <iostream>

#include "cli/cli.h"
#include "core/crash_handler.h"

int main(int argc, char** argv) {
    core::install_crash_handler();
    return cli::run(argc, argv, std::cout, std::cerr);
}
