/*
 * Installs the crash report, then runs the command line against the standard streams and returns
 * its exit code.
 */
#include <iostream>

#include "app/startup.h"
#include "cli/cli.h"

int main(int argc, char** argv) {
    app::install_crash_report();
    return cli::run(argc, argv, std::cout, std::cerr);
}
