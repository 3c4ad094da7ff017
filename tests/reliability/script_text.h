#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "app/script.h"

/// Prints commands back as a script that parses to the same commands (line numbers aside).
inline std::string printScript(const std::vector<app::Command>& commands) {
    using K = app::Command::Kind;
    // Seventeen digits give back the same double; coordinates are floats widened exactly.
    auto num = [](double v) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.17g", v);
        return std::string(buf);
    };
    std::string out;
    for (const app::Command& c : commands) {
        switch (c.kind) {
            case K::Wait: out += "wait " + num(c.seconds); break;
            case K::Frames: out += "frames " + std::to_string(c.frames); break;
            case K::Press: out += "press " + num(c.x) + " " + num(c.y); break;
            case K::Move: out += "move " + num(c.x) + " " + num(c.y); break;
            case K::Release: out += "release"; break;
            case K::Tap: out += "tap " + c.name; break;
            case K::Drag: out += "drag " + c.name + " " + num(c.x) + " " + num(c.y) + " " + num(c.seconds); break;
            case K::DragTo: out += "dragto " + c.name + " " + c.target + " " + num(c.seconds); break;
            case K::Call:
                out += "call " + c.name + " " + c.method;
                if (c.arg) out += " " + std::to_string(*c.arg);
                break;
            case K::Back: out += "back"; break;
            case K::Dump: out += "dump " + c.file; break;
            case K::Screenshot: out += "screenshot " + c.file; break;
        }
        out += '\n';
    }
    return out;
}

/// True when both lists hold the same commands with the same values, whatever their lines.
inline bool sameCommands(const std::vector<app::Command>& a, const std::vector<app::Command>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const app::Command &x = a[i], &y = b[i];
        if (x.kind != y.kind || x.seconds != y.seconds || x.frames != y.frames || x.x != y.x || x.y != y.y ||
            x.name != y.name || x.target != y.target || x.method != y.method || x.arg != y.arg || x.file != y.file)
            return false;
    }
    return true;
}
