#pragma once

/// Allocations made through operator new since the program started. A benchmark that links
/// allocation_count.cpp counts every allocation of its process this way: the difference
/// across a piece of work is what that work allocated.
long long allocationCount();
