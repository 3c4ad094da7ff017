#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

/// How many entries the in-memory records (log, analytics, ad calls, links) keep.
inline constexpr std::size_t kMaxRecordEntries = 2000;

/// Appends `value` to a record that keeps only its newest entries: when full, the oldest tenth
/// goes. The state dump lists these records; this keeps an endless run's memory flat.
template <class T>
void appendBounded(std::vector<T>& list, T value, std::size_t limit = kMaxRecordEntries) {
    if (list.size() >= limit) list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(limit / 10 + 1));
    list.push_back(std::move(value));
}

}  // namespace engine
