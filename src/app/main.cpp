// tidytruck: the game in a window, or headless in simulated time for tests, scripts and demos.

#include <CLI/CLI.hpp>
#include <cstdio>

#include "app/runner.h"

int main(int argc, char** argv) {
    app::RunOptions o;
    CLI::App cli{"Tidy Truck: clean and repair a toy truck"};
    cli.add_flag("--headless", o.headless, "run without a window, in simulated time, as fast as possible");
    cli.add_option("--scene", o.scene, "start at this build index")->check(CLI::Range(0, 1000));
    auto* secs =
        cli.add_option("--seconds", o.seconds, "run this long after the script ends")->check(CLI::Range(0.0, 1e7));
    cli.add_option("--frames", o.frames, "run this many frames after the script ends")
        ->check(CLI::Range(0LL, 1000000000LL))
        ->excludes(secs);
    cli.add_option("--seed", o.seed, "seed of the random numbers");
    cli.add_option("--script", o.script, "input script to play");
    cli.add_option("--dump", o.dump, "write the state dump here when the run ends");
    cli.add_option("--prefs", o.prefs, "the persistent store's file");
    cli.add_option("--log", o.log, "write the debug log here");
    cli.add_option("--config", o.config, "another configuration file");
    cli.add_option("--assets", o.assets, "the asset root");
    cli.add_option("--record", o.record, "write screenshots (PNG) into this directory");
    cli.add_option("--record-every", o.recordEvery, "also record every N frames")->check(CLI::Range(1, 1000000));
    cli.add_option("--size", o.size, "window or recording size, WxH")->check([](const std::string& s) {
        int w = 0, h = 0;
        return app::parseSize(s, w, h) ? std::string()
                                       : std::string("expected WxH from 64x64 to 8192x8192, e.g. 1280x720");
    });
    cli.add_option("--monkey", o.monkey, "play randomly for this many simulated seconds, checking invariants")
        ->check(CLI::Range(0.0, 1e7));
    cli.add_flag("--timing", o.timing, "print how long the start took, up to the first frame presented");
    cli.add_flag("--fullscreen", o.fullscreen, "open the window full screen");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return cli.exit(e);
        std::fprintf(stderr, "tidytruck: %s\n", e.what());
        return 2;
    }
    return app::run(o, argv[0]);
}
