#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

/// One line of an input script.
struct Command {
    enum class Kind {
        Wait,
        Frames,
        Press,
        Move,
        Release,
        Tap,
        Drag,
        DragTo,
        Call,
        Back,
        Gate,
        Dump,
        Screenshot,
        Resize
    };
    Kind kind = Kind::Wait;
    int line = 0;
    double seconds = 0;      ///< wait, drag, dragto
    long long frames = 0;    ///< frames
    float x = 0, y = 0;      ///< press, move, drag
    std::string name;        ///< tap, drag, dragto, call: the object; gate: pass, fail or close
    std::string target;      ///< dragto: the object whose bounds centre is aimed at
    std::string method;      ///< call
    std::optional<int> arg;  ///< call
    std::string file;        ///< dump, screenshot
    int finger = 0;          ///< press, move, release, tap, drag, dragto: "finger N" before them
    int width = 0;           ///< resize: the view's new width
    int height = 0;          ///< and height, pixels
};

/// The highest finger number a script may name ("finger 9 press X Y").
constexpr int kMaxScriptFinger = 9;

/// Parses a script: one command per line, blank lines and `#` comments ignored. Throws
/// engine::LoadError "FILE:LINE: reason" on the first bad line.
std::vector<Command> parseScript(std::string_view text, std::string_view file);

}  // namespace app
