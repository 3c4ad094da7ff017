// tidytruck: the game in a window, or headless in simulated time for tests, scripts and demos.

#include <iostream>

#include "app/command_line.h"
#include "app/runner.h"

int main(int argc, char** argv) {
    app::RunOptions options;
    if (const auto code = app::parseCommandLine(argc, argv, options, std::cout, std::cerr)) return *code;
    return app::run(options, argv[0]);
}
