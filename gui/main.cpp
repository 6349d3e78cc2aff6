/*
 * Program entry: hands the command line to gui::run and returns its exit code.
 */
#include "gui/session.h"

int main(int argc, char** argv) {
    return gui::run(argc, argv);
}
