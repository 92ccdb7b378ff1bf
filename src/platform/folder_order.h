// The order in which NTFS lists a folder: names compared by their upper-cased UTF-16 code units,
// ties broken by the original code units. Used by every listing so rows come out the same
// everywhere.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace orvandex {

// True iff `a` comes before `b` in a folder listing.
bool FolderOrderLess(const std::u16string& a, const std::u16string& b);

// The places of `count` names in that order, `name_of(i)` giving the i-th name: the index of the
// first name, then of the second, and so on; equal names keep their places. Each name's upper
// case is worked out once, and a long list is sorted over the run's threads.
std::vector<size_t> FolderOrderOf(size_t count,
                                  const std::function<const std::u16string&(size_t)>& name_of);

// Puts the entries of a listing into that order (a stable sort).
void SortInFolderOrder(std::vector<FileSystem::Entry>& entries);
void SortInFolderOrder(std::vector<FileSystem::StampedEntry>& entries);

// Test hook, for the test that compares the table with ICU's: the upper case of a code unit as
// folder order compares it, the simple upper-case mapping of Unicode (units without one, and
// those whose upper case lies beyond the BMP, stand for themselves).
char16_t FolderOrderUpperCase(char16_t unit);

}  // namespace orvandex
