// The reading of whole numbers that the command line and the browser's query values share
// (kept apart from command_line.cpp, so the browser build links none of CLI11).

#include <charconv>

#include "app/command_line.h"
#include "platform/engine/text.h"

namespace app {

std::string wholeNumberProblem(const std::string& text, std::uint64_t min, std::uint64_t max, std::uint64_t& value) {
    if (text.empty()) return "the value is empty";
    std::uint64_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.front() == '-' || ec != std::errc{} || end != text.data() + text.size() || n < min || n > max)
        return "expected a whole number from " + std::to_string(min) + " to " + std::to_string(max) + ", got " +
               engine::quoted(text);
    value = n;
    return "";
}

}  // namespace app
